# What the journeys of alice and bob on the demo project share: sourced after lib.sh, with `bin`,
# `tmp` and `pids` set and the display started. The demo service, both users signed in, the editor
# window of each, and mouse input and pictures at window coordinates.

# Pixels of a region that differ clearly between two pictures (any channel by more than 20 %).
changed() {
  convert-im6.q16 "$1" "$3" -crop "$2" +repage -compose difference -composite -separate \
    -evaluate-sequence max -threshold 20% -format '%[fx:round(mean * w * h)]' info:
}

# The service with the demo seed on a free port (-> $server), alice and bob signed in, each with a
# session file of their own.
start_demo_service() {
  "$bin/cloud-service" seed-demo --db "$tmp/cloud.sqlite" --store "$tmp/store" --secrets "$tmp/secrets" > /dev/null ||
    { echo "FAIL: seed"; exit 1; }
  "$bin/cloud-service" serve --db "$tmp/cloud.sqlite" --store "$tmp/store" --port 0 --port-file "$tmp/port" \
    2> "$tmp/service.log" &
  pids+=($!)
  wait_until 60 test -s "$tmp/port" || { cat "$tmp/service.log"; echo "FAIL: the service did not start"; exit 1; }
  server="http://127.0.0.1:$(cat "$tmp/port")"
  login alice
  login bob
}
login() {  # USER: a session file of that user's own
  SKETRA_SESSION_FILE="$tmp/host-$1/session" "$bin/ostrel-host" login --server "$server" --user "$1" \
    --password-file "$tmp/secrets/demo.password" > /dev/null || { echo "FAIL: login $1"; exit 1; }
}
# The service writes meanwhile: wait for its lock rather than fail.
sql() { sqlite3 -cmd '.timeout 10000' "$tmp/cloud.sqlite" "$1"; }

caption="示例楼层平面 - 示例设计组\\(1\\) - Sketra"
open_editor() {  # USER -> $host_pid, $win and its origin $wx $wy
  SKETRA_SESSION_FILE="$tmp/host-$1/session" "$bin/ostrel-host" open --project 1 --log "$tmp/$1.log" \
    -- "$bin/sketra" >> "$tmp/$1.out" 2>&1 &
  host_pid=$!
  pids+=("$host_pid")
  if ! wait_until 120 has_window "^$caption\$"; then
    cat "$tmp/$1.out" "$tmp/$1.log" "$tmp/xvfb.log"
    kill -0 "$xvfb_pid" 2> /dev/null || echo "the X server has ended"
    for w in $(xdotool search --name . 2> /dev/null); do echo "window $w: $(xdotool getwindowname "$w")"; done
    echo "FAIL: no editor window for $1"
    exit 1
  fi
  win="$(window_of "^$caption\$")"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X
  wy=$Y
  ww=$WIDTH
  wh=$HEIGHT
}
shot() { import -window "$win" "$1"; }
# Mouse input at window coordinates; click takes the button (1 unless given).
click() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click "${3:-1}"; }
double_click() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click --repeat 2 --delay 80 1; }
drag() {  # X1 Y1 X2 Y2: pressed, moved in 12 steps, released
  local i
  xdotool mousemove --sync $((wx + $1)) $((wy + $2)) mousedown 1
  for i in $(seq 1 12); do
    xdotool mousemove --sync $((wx + $1 + ($3 - $1) * i / 12)) $((wy + $2 + ($4 - $2) * i / 12))
    sleep 0.03
  done
  xdotool mouseup 1
}
# Waits until a region of the window differs from a picture (the editor repaints in its own time).
wait_changed() {  # BEFORE REGION AFTER [MIN_PIXELS]
  local n=0
  for _ in $(seq 1 60); do
    shot "$3"
    n="$(changed "$1" "$2" "$3")"
    [ "$n" -gt "${4:-20}" ] && return 0
    sleep 0.25
  done
  return 1
}
