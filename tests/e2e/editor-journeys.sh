#!/usr/bin/env bash
# The real editor on a virtual display, started by the host client stand-in, against the reference
# cloud service with the demo seed. A few journeys a user and the host go through: the demo project
# loads and shows, a second start hands over to the first, another project runs beside it, messages
# for someone else change nothing, a deleted project closes its editor, a killed host takes its
# editor with it, a hundred racing starts leave one editor, and a failed download says so.
# Usage: editor-journeys.sh BIN_DIR      (exits 77, "skipped", without Xvfb, xdotool or ImageMagick)
set -uo pipefail

bin="$(realpath "${1:?usage: editor-journeys.sh BIN_DIR}")"
for tool in Xvfb xdotool import convert-im6.q16; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done

tmp="$(mktemp -d)"
# Screenshots are kept here when SKETRA_E2E_SHOTS names a folder.
shots="${SKETRA_E2E_SHOTS:-$tmp}"
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cleanup() {
  stop_started
  rm -rf "$tmp"
}
trap cleanup EXIT

# --- the virtual display, the service, alice signed in ---------------------------------------------
start_xvfb
export APPDATA="$tmp/appdata" XDG_RUNTIME_DIR="$tmp/run" SKETRA_SESSION_FILE="$tmp/host/session"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$bin/cloud-service" seed-demo --db "$tmp/cloud.sqlite" --store "$tmp/store" --secrets "$tmp/secrets" > /dev/null ||
  { echo "FAIL: seed"; exit 1; }
convert-im6.q16 -size 800x500 gradient:SkyBlue-white "$tmp/second.png"
second_project="$("$bin/cloud-service" add-project --db "$tmp/cloud.sqlite" --store "$tmp/store" "第二楼层" \
  "示例设计组" alice "$tmp/second.png")" || { echo "FAIL: add-project"; exit 1; }
"$bin/cloud-service" serve --db "$tmp/cloud.sqlite" --store "$tmp/store" --port 0 --port-file "$tmp/port" \
  2> "$tmp/service.log" &
pids+=($!)
wait_until 60 test -s "$tmp/port" || { cat "$tmp/service.log"; echo "FAIL: the service did not start"; exit 1; }
"$bin/ostrel-host" login --server "http://127.0.0.1:$(cat "$tmp/port")" --user alice \
  --password-file "$tmp/secrets/demo.password" > /dev/null || { echo "FAIL: login"; exit 1; }
user_id="$(sed -n 's/^user=//p' "$SKETRA_SESSION_FILE")"

caption="示例楼层平面 - 示例设计组\\(1\\) - Sketra"
# The exit code of a child that has ended; one still running is left to the clean-up (255).
finish() {
  if gone "$1"; then
    wait "$1"
  else
    return 255
  fi
}
open_editor() {  # LOG PROJECT -> the host's pid in $host_pid
  "$bin/ostrel-host" open --project "$2" --log "$1" -- "$bin/sketra" >> "$1.out" 2>&1 &
  host_pid=$!
  pids+=("$host_pid")
}

# --- the demo project loads --------------------------------------------------------------------------
step "the demo project reaches the Ready state"
open_editor "$tmp/a.log" 1
a_host=$host_pid
wait_until 120 has_window "^$caption\$" || { cat "$tmp/a.log.out"; echo "FAIL: no window \"$caption\""; exit 1; }
a_window="$(window_of "^$caption\$")"
sleep 3  # the sheets follow the caption from the service
import -window "$a_window" "$tmp/ready.png"
geometry="$(identify -format '%wx%h' "$tmp/ready.png")"
echo "window $a_window, $geometry"
w="${geometry%x*}"
h="${geometry#*x}"
# Against an empty window (flat, in the background grey): the tool bar down the left holds buttons,
# the picture area is covered by the project (the plan's lines under its sheets' washes, not the empty
# canvas's flat white: the washes show at a fifth of their strength by default, so the area's colour
# alone tells little), and the canvas names who made the picture at its bottom right.
convert-im6.q16 -size "$geometry" xc:'#f4f4f4' "$tmp/empty.png"
toolbar="$(spread "$tmp/ready.png" "64x380+4+64")"
caption_area="$(spread "$tmp/ready.png" "300x20+$((w - 310))+$((h - 40))")"
picture="$(distance "$tmp/ready.png" "$((w / 2))x$((h / 3))+$((w / 4))+$((h / 3))" "$tmp/empty.png")"
plan="$(spread "$tmp/ready.png" "$((w / 2))x$((h / 3))+$((w / 4))+$((h / 3))")"
echo "tool bar spread $toolbar, picture's distance from empty $picture, its spread $plan, creator line spread $caption_area"
awk -v t="$toolbar" 'BEGIN { exit !(t > 20) }' || fail "the tool bar area is flat ($toolbar)"
awk -v s="$plan" 'BEGIN { exit !(s > 60) }' ||
  fail "the picture area looks empty (distance $picture, spread $plan)"
awk -v c="$caption_area" 'BEGIN { exit !(c > 20) }' || fail "no creator line on the canvas ($caption_area)"
cp "$tmp/ready.png" "$shots/ready.png" 2> /dev/null

step "a second start for the same user and project ends at once and the first answers its host"
"$bin/ostrel-host" open --project 1 --log "$tmp/b.log" -- "$bin/sketra" > "$tmp/b.out" 2>&1 &
b_host=$!
wait_until 120 gone "$b_host" || fail "the second start did not end"
pids+=("$b_host")
finish "$b_host"
b_code=$?
[ "$b_code" -eq 0 ] || fail "the second start ended with $b_code"
grep -q "ended with exit code 0" "$tmp/b.log" || fail "the second host did not see its editor end with 0"
wait_until 30 grep -q "TOstrel#ActiveMessage reply: editor window" "$tmp/a.log" ||
  fail "the first editor did not answer its host"
reply="$(sed -n 's/.*TOstrel#ActiveMessage reply: editor window \([0-9]*\).*/\1/p' "$tmp/a.log" | head -n 1)"
# Here a window handle is the editor's message endpoint: the host can post to it. Its handle carries
# the process id in its upper bits.
a_editor="$(pgrep -P "$a_host" -x sketra)"
echo "the first editor (pid $a_editor) answered with handle $reply"
[ -n "$reply" ] && [ $((reply >> 16)) = "$a_editor" ] || fail "the reply names $reply, not an endpoint of the editor"
[ -S "$XDG_RUNTIME_DIR/sketra/ep-$reply" ] || fail "the reply's endpoint is not there"
[ "$(xdotool search --onlyvisible --name "^$caption\$" | wc -l)" -eq 1 ] || fail "more than one window for the project"

step "another project of the same user runs beside it"
open_editor "$tmp/c.log" "$second_project"
c_host=$host_pid
wait_until 120 has_window "^第二楼层 - " || fail "the second project's window did not come"
has_window "^$caption\$" || fail "the first editor went"

step "a close for another user and an activation for another project change nothing"
replies_before="$(grep -c "reply: editor window" "$tmp/a.log" "$tmp/c.log" | awk -F: '{ s += $2 } END { print s }')"
"$bin/ostrel-host" send close --wparam $((user_id + 1000)) > /dev/null || fail "send close"
"$bin/ostrel-host" send activate --project $((second_project + 100)) > /dev/null || fail "send activate"
"$bin/ostrel-host" send activate --project 1 --lparam -1 > /dev/null || fail "send activate"
sleep 3
has_window "^$caption\$" || fail "the first editor closed on another user's close"
has_window "^第二楼层 - " || fail "the second editor closed on another user's close"
replies_after="$(grep -c "reply: editor window" "$tmp/a.log" "$tmp/c.log" | awk -F: '{ s += $2 } END { print s }')"
[ "$replies_after" -eq "$replies_before" ] || fail "an activation for another project was answered"

step "deleting the project closes its editor, and only that one"
"$bin/ostrel-host" send delete-project --project 1 > /dev/null || fail "send delete-project"
wait_until 60 gone "$a_host" || fail "the editor of the deleted project is still running"
finish "$a_host"
a_code=$?
[ "$a_code" -eq 0 ] || fail "the deleted project's editor ended with $a_code"
has_window "^第二楼层 - " || fail "the other project's editor closed too"

step "a killed host: its editor closes through its watch"
c_editor="$(pgrep -P "$c_host" -x sketra)"
[ -n "$c_editor" ] && pids+=("$c_editor")
kill -9 "$c_host"
wait "$c_host" 2> /dev/null
wait_until 60 no_window "^第二楼层 - " || fail "the editor of the killed host is still open"
[ -z "$c_editor" ] || wait_until 30 gone "$c_editor" || fail "the editor of the killed host still runs"

step "100 racing starts for the same user and project leave exactly one editor"
# An editor of the steps above that failed to end would hold the project; it goes first.
for e in $a_editor $c_editor; do
  gone "$e" || { kill "$e" 2> /dev/null; wait_until 30 gone "$e"; }
done
racers=()
for _ in $(seq 1 100); do
  SKETRA_PROJECT_ID=1 SKETRA_PROJECT_TYPE=0 "$bin/sketra" > /dev/null 2>&1 &
  racers+=($!)
  pids+=($!)
done
alive() {
  local n=0
  for p in "${racers[@]}"; do kill -0 "$p" 2> /dev/null && n=$((n + 1)); done
  echo "$n"
}
one_left() { [ "$(alive)" -le 1 ]; }
none_left() { [ "$(alive)" -eq 0 ]; }
wait_until 300 one_left || fail "$(alive) racers still running"
sleep 2
[ "$(alive)" -eq 1 ] || fail "$(alive) editors run for one project"
wait_until 120 has_window "^$caption\$" || fail "the one editor left shows no project"
"$bin/ostrel-host" send close > /dev/null || fail "send close"
wait_until 60 none_left || fail "the last editor did not close on the host's close"
for p in "${racers[@]}"; do gone "$p" && wait "$p" 2> /dev/null; done

step "a project whose download fails shows the error"
open_editor "$tmp/d.log" 999
d_host=$host_pid
wait_until 120 has_window "^Sketra\$" || fail "no window for the failing project"
d_window="$(window_of "^Sketra\$")"
# The load failed state: the error in red in the tip label at the bottom left, the caption still
# without a project, and the editor still there (only closing leaves it).
tip=0
for _ in $(seq 1 60); do
  import -window "$d_window" "$tmp/failed.png" 2> /dev/null
  h="$(identify -format '%h' "$tmp/failed.png" 2> /dev/null || echo 0)"
  [ "$h" -gt 30 ] && tip="$(red_pixels "$tmp/failed.png" "400x20+0+$((h - 22))")"
  [ "$tip" -gt 30 ] && break
  sleep 0.5
done
echo "red pixels in the tip label: $tip"
[ "$tip" -gt 30 ] || fail "no error in the tip label"
cp "$tmp/failed.png" "$shots/failed.png" 2> /dev/null
[ "$(xdotool getwindowname "$d_window")" = "Sketra" ] || fail "the failed project's window names a project"
kill -0 "$d_host" 2> /dev/null || fail "the editor ended after a failed download"
"$bin/ostrel-host" send close > /dev/null
wait_until 60 gone "$d_host" || fail "the failed editor did not close on the host's close"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "editor journeys: all passed"
