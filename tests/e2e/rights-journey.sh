#!/usr/bin/env bash
# Another user's marks stay where their creator left them, and typed text is kept, with the real editor
# driven by key presses and mouse clicks on a virtual display, the reference cloud service with the demo
# seed and the host client stand-in:
#   alice makes a sheet, draws a rectangle and a line, moves the rectangle, types into a note and
#   presses Ctrl+S without clicking elsewhere: the archive the service keeps holds the text, and
#   closing asks nothing;
#   bob opens the project on his own sheet and drags, sizes, rotates (with and without Shift), nudges,
#   deletes and right-clicks alice's items; then he makes her sheet current, clicks, nudges, recolours
#   and deletes her items and drops a picture on it: his view does not change, alice's archive on the service is the same, and
#   closing asks nothing.
# Usage: rights-journey.sh BIN_DIR   (exits 77, "skipped", when a tool it needs is missing)
# SKETRA_E2E_SHOTS=DIR keeps the key screenshots there.
set -uo pipefail

bin="$(realpath "${1:?usage: rights-journey.sh BIN_DIR}")"
for tool in Xvfb xdotool import convert-im6.q16 unzip sqlite3 curl; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done
[ -x "$bin/e2e-drag-source" ] || { echo "SKIP: no e2e-drag-source in $bin"; exit 77; }

tmp="$(mktemp -d)"
shots="${SKETRA_E2E_SHOTS:-$tmp}"
mkdir -p "$shots"
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/demo.sh"
cleanup() {
  local f
  for f in alice-drawn alice-saved bob-before bob-after bob-on-alice bob-dropped; do
    [ -f "$tmp/$f.png" ] && cp "$tmp/$f.png" "$shots/rights-$f.png"
  done
  stop_started
  rm -rf "$tmp"
}
trap cleanup EXIT

start_xvfb
export APPDATA="$tmp/appdata" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

start_demo_service
alice_id="$(sql "select id from users where name = 'alice'")"

shift_drag() {
  xdotool keydown shift
  drag "$@"
  xdotool keyup shift
}
# The pointer parked over the tool bar's empty foot, so that no hover hint or cursor shows in a shot.
park() { xdotool mousemove --sync $((wx + 36)) $((wy + 600)); sleep 0.5; }
declare -A tool_at=([move]="52 80" [line]="52 112" [rectangle]="18 174" [text]="18 236")
declare -A colour_at=([blue]="16 344" [green]="48 344")
declare -A width_at=([6]="35 441")
# Red pixels of the tip label: it warns when the current sheet may not be edited.
tip_red() { red_pixels "$1" "400x20+72+746"; }
# The drawing, without the tip label and the bottom bar.
drawing="900x700+72+30"
close_window() { click 1008 12; }
# A close question that should not have come is answered "是" (close), so that the journey goes on.
answer_close() {
  local q
  q="$(window_of "^Sketra\$")"
  [ -n "$q" ] || return 0
  eval "$(xdotool getwindowgeometry --shell "$q")"
  xdotool mousemove --sync $((X + WIDTH - 12 - 70 - 8 - 35)) $((Y + HEIGHT - 19)) click 1
}
# The sheet list (Tab): rows of 68 pixels from y 50, the colour swatch at x 831.
row_y() { echo $((84 + 68 * $1)); }
name_x=900
swatch_brightness() {
  convert-im6.q16 "$1" -crop "1x1+831+$(($(row_y "$2") - 1))" +repage -colorspace Gray -format '%[fx:round(mean * 1000)]' info:
}

# ======================================================================================================
step "alice makes a white sheet, draws a rectangle and a line and moves the rectangle by its edge"
open_editor alice
alice_host=$host_pid
sleep 3
click 600 700
xdotool key ctrl+n
wait_until 60 has_window "^选择硫酸纸颜色\$" || fail "Ctrl+N opened no colour chooser"
chooser="$(window_of "^选择硫酸纸颜色\$")"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool mousemove --sync $((X + 145)) $((Y + 76)) click 1
wait_until 30 no_window "^选择硫酸纸颜色\$" || fail "the colour chooser stayed open"
sleep 1
shot "$tmp/fresh.png"
# shellcheck disable=SC2086
click ${tool_at[rectangle]}
drag 110 200 250 290
wait_changed "$tmp/fresh.png" "200x150+90+180" "$tmp/rect.png" || fail "the rectangle tool drew nothing"
# shellcheck disable=SC2086
click ${tool_at[line]}
drag 380 90 560 140
wait_changed "$tmp/rect.png" "220x90+370+70" "$tmp/line.png" || fail "the line tool drew nothing"
# shellcheck disable=SC2086
click ${tool_at[move]}
click 600 650
sleep 0.5
# Her own rectangle follows her drag: the same gesture that must not move it for bob.
park
shot "$tmp/before-move.png"
drag 110 245 130 245
park
wait_changed "$tmp/before-move.png" "200x150+90+180" "$tmp/moved.png" || fail "alice could not move her own rectangle"
# The rectangle now spans 130..270 x 200..290.

step "alice types into a note and presses Ctrl+S at once"
# shellcheck disable=SC2086
click ${tool_at[text]}
click 120 360
sleep 1
double_click 160 390
sleep 0.5
typed="Rights note 你好"
xdotool type --delay 60 "$typed"
sleep 0.5
shot "$tmp/alice-drawn.png"
xdotool key ctrl+s
saved() { [ "$(sql "select count(*) from sheets where creator_id = $alice_id and upload_time > 0 and file <> ''")" -gt 0 ]; }
wait_until 120 saved || fail "nothing was uploaded"
sleep 1
read -r sheet_id sheet_file upload_time <<< "$(sql "select id, file, upload_time from sheets where creator_id = $alice_id and file <> '' order by upload_time desc, id desc limit 1" | tr '|' ' ')"
echo "alice's sheet $sheet_id saved as $sheet_file at $upload_time"
curl -sf -o "$tmp/alice.zip" "$server/files/$sheet_file" || fail "the archive cannot be downloaded"
unzip -l "$tmp/alice.zip" > "$tmp/alice.list" || fail "the archive is no ZIP"
entries() { awk 'NR > 3 && NF >= 4 { print $4 }' "$tmp/alice.list"; }
for kind in 4 7 12; do
  entries | grep -Eq "^[0-9]+_$kind\.json\$" || fail "no item of kind $kind in the archive"
done
text_json="$(unzip -p "$tmp/alice.zip" "$(entries | grep -E '_12\.json$' | head -n 1)")"
echo "$text_json" | grep -q 'Rights note' || fail "the text typed before Ctrl+S is not in the archive: $text_json"
alice_md5="$(md5sum < "$tmp/alice.zip")"
shot "$tmp/alice-saved.png"

step "alice closes: everything was saved, so nothing is asked"
close_window
if ! wait_until 60 gone "$alice_host"; then
  has_window "^Sketra\$" && fail "a question came although everything was saved"
  answer_close
  wait_until 60 gone "$alice_host" || fail "alice's editor did not close"
fi

# ======================================================================================================
step "bob opens the project on his own sheet"
open_editor bob
bob_host=$host_pid
sleep 4
park
shot "$tmp/bob-opened.png"
echo "red pixels in bob's tip label: $(tip_red "$tmp/bob-opened.png")"
[ "$(tip_red "$tmp/bob-opened.png")" -lt 30 ] || fail "bob did not open on a sheet he may edit"
# His is the blue sheet, the darkest swatch of the list; alice's new one the white, the brightest.
xdotool key Tab
sleep 1
shot "$tmp/bob-list.png"
bob_row=0
alice_row=0
dark=1001
bright=-1
for r in 0 1 2; do
  b="$(swatch_brightness "$tmp/bob-list.png" "$r")"
  echo "row $r swatch brightness $b"
  if [ "$b" -lt "$dark" ]; then
    dark=$b
    bob_row=$r
  fi
  if [ "$b" -gt "$bright" ]; then
    bright=$b
    alice_row=$r
  fi
done
click $name_x "$(row_y "$bob_row")"
sleep 0.5
xdotool key Tab
park
sleep 1
shot "$tmp/bob-before.png"
[ "$(tip_red "$tmp/bob-before.png")" -lt 30 ] || fail "bob's own sheet is not editable for him"

step "bob, on his own sheet, drags, sizes, rotates, nudges, deletes and right-clicks alice's items"
drag 130 245 220 320   # the rectangle by its left edge
drag 270 290 340 360   # its bottom-right grip
drag 272 198 320 260   # its rotation handle
shift_drag 272 198 320 260
drag 560 140 620 220   # the line's end
drag 470 115 520 170   # the line's middle
drag 150 380 260 470   # the note
click 130 245          # the rectangle, then keys
xdotool key Left Up shift+Right shift+Down
click 130 245
xdotool key Delete
click 470 115
xdotool key Delete
click 130 245 3        # right-click: no item menu, no pen-style window for another user's item
sleep 0.5
xdotool key Escape
double_click 160 390   # no editor box opens in her note
sleep 0.5
xdotool key Escape
park
sleep 1
shot "$tmp/bob-after.png"
n="$(changed "$tmp/bob-before.png" "$drawing" "$tmp/bob-after.png")"
echo "pixels of bob's view changed by his gestures: $n"
[ "$n" -lt 5 ] || fail "alice's items changed in bob's view ($n pixels)"

step "bob makes alice's sheet current, clicks, nudges, recolours and deletes, and drops a picture on it"
xdotool key Tab
sleep 1
click $name_x "$(row_y "$alice_row")"
sleep 0.5
xdotool key Tab
park
sleep 1
shot "$tmp/bob-on-alice.png"
[ "$(tip_red "$tmp/bob-on-alice.png")" -gt 30 ] || fail "no tip that bob may not edit alice's sheet"
# The hand tool is all a read-only sheet offers, and it drags the view: clicks and keys only.
# The colour and width buttons too: on his own sheet they would set his pen, which is his to change.
click 130 245
xdotool key Left Up shift+Right shift+Down
# shellcheck disable=SC2086
click ${colour_at[blue]}
# shellcheck disable=SC2086
click ${width_at[6]}
click 130 245
xdotool key Delete
click 470 115
xdotool key Delete
park
sleep 0.5
shot "$tmp/bob-on-alice-keys.png"
n="$(changed "$tmp/bob-on-alice.png" "$drawing" "$tmp/bob-on-alice-keys.png")"
[ "$n" -lt 5 ] || fail "alice's items changed under bob's keys on her own sheet ($n pixels)"
convert-im6.q16 -size 120x80 gradient:orange-purple "$tmp/stamp.png"
"$bin/e2e-drag-source" "$tmp/stamp.png" > "$tmp/drag.log" 2>&1 &
pids+=($!)
wait_until 30 has_window "^e2e-drag-source\$" || fail "the drag source did not show"
source_win="$(window_of "^e2e-drag-source\$")"
# Right of the editor when there is room, else at the screen's bottom right.
xdotool windowmove --sync "$source_win" 1110 790
sleep 0.5
xdotool mousemove --sync 1190 840 mousedown 1
for i in $(seq 1 20); do
  xdotool mousemove --sync $((1190 + (wx + 400 - 1190) * i / 20)) $((840 + (wy + 500 - 840) * i / 20))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 1.5
cat "$tmp/drag.log"
park
shot "$tmp/bob-dropped.png"
n="$(changed "$tmp/bob-on-alice.png" "$drawing" "$tmp/bob-dropped.png")"
echo "pixels of bob's view changed by the drop: $n"
[ "$n" -lt 5 ] || fail "a picture was placed on alice's sheet in bob's view ($n pixels)"

step "bob closes: nothing of his changed, so nothing is asked; alice's archive is as she saved it"
close_window
if ! wait_until 60 gone "$bob_host"; then
  if has_window "^Sketra\$"; then
    fail "closing asked bob about unsaved work he could not have made"
    answer_close
  fi
  wait_until 60 gone "$bob_host" || fail "bob's editor did not close"
fi
read -r file_after upload_after <<< "$(sql "select file, upload_time from sheets where id = ${sheet_id:-0}" | tr '|' ' ')"
[ "$file_after $upload_after" = "$sheet_file $upload_time" ] || fail "alice's sheet was uploaded again: $file_after $upload_after"
curl -sf -o "$tmp/alice-after.zip" "$server/files/$file_after" || fail "alice's archive cannot be downloaded any more"
[ "$(md5sum < "$tmp/alice-after.zip")" = "$alice_md5" ] || fail "alice's archive changed"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "rights journey: all passed"
