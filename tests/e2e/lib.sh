# What the editor's journeys share: sourced by each script after it has set `tmp` (its scratch folder)
# and `pids` (the processes it started). Waiting, failing, finding windows and looking at pictures.

# On a real X display, libxkbcommon-x11 strndup()s a counted buffer that has no terminating NUL,
# which is correct but trips AddressSanitizer's strict string check; the other checks stay.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}"; fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
step() { echo "== $*"; }

# Each process gets its own slow start under the sanitizers; the limits only keep a hang from
# running forever.
wait_until() {  # SECONDS COMMAND...
  local limit=$(($1 * 10))
  shift
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
gone() { ! kill -0 "$1" 2> /dev/null; }

# The editors of hosts still running first (a host that ends leaves its editor running), then every
# process the script started.
stop_started() {
  local p e
  for p in "${pids[@]}"; do
    for e in $(pgrep -P "$p" -x sketra); do kill "$e" 2> /dev/null; done
  done
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2> /dev/null; done
}

# The virtual display; DISPLAY and QT_QPA_PLATFORM point at it afterwards. -noreset: the server would
# otherwise reset when the last editor goes, and the next one could meet it in the middle of that.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset 3> "$tmp/display" > "$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  wait_until 30 test -s "$tmp/display" || { cat "$tmp/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n 1 "$tmp/display")" QT_QPA_PLATFORM=xcb
}

# xdotool takes a regular expression: brackets in a caption must be escaped.
window_of() { xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1; }
has_window() { [ -n "$(window_of "$1")" ]; }
no_window() { [ -z "$(window_of "$1")" ]; }

# Standard deviation of the grey levels of a region (WxH+X+Y) of a picture: 0 for a flat area.
spread() { convert-im6.q16 "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:standard_deviation*1000]' info:; }
# Mean colour distance (0 to 1000) between the same region of two pictures.
distance() {
  local a b
  a="$(convert-im6.q16 "$1" -crop "$2" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:)"
  b="$(convert-im6.q16 "$3" -crop "$2" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:)"
  echo "$a $b" | awk '{ print 1000 * sqrt((($1 - $4)^2 + ($2 - $5)^2 + ($3 - $6)^2) / 3) }'
}
# Pixels of a region that are clearly red (the tip label's warnings).
red_pixels() {
  convert-im6.q16 "$1" -crop "$2" +repage -fx '(r > 0.6 && g < 0.4 && b < 0.4) ? 1 : 0' \
    -format '%[fx:round(mean * w * h)]' info:
}
