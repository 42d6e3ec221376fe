#!/usr/bin/env bash
# A day's work with the real editor, driven only by key presses and mouse clicks on a virtual display,
# against the reference cloud service with the demo seed and the host client stand-in:
#   alice opens the demo project, makes a sheet with the colour chooser, draws with every tool (pixel
#   pen, eraser, line, arrow, the three rectangles, ellipse, coloured text, a plain text note, the two
#   callouts dragged with their tails toward two corners, a picture, a voice note recorded from a
#   private sound server), undoes and redoes, changes colour, width and zoom, and saves;
#   the saved archive is fetched from the service and must hold all of it;
#   bob opens the same project on his own sheet, chooses hers and sees it read-only, with her ink,
#   and plays her voice note;
#   alice starts again, finds her notes and callouts, draws, and closing asks about the unsaved work;
#   "否" keeps the window.
# Usage: work-journey.sh BIN_DIR   (exits 77, "skipped", when a tool it needs is missing)
# SKETRA_E2E_SHOTS=DIR keeps the key screenshots there.
set -uo pipefail

bin="$(realpath "${1:?usage: work-journey.sh BIN_DIR}")"
for tool in Xvfb xdotool import convert-im6.q16 montage-im6.q16 pulseaudio pactl parecord unzip sqlite3 curl; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done

tmp="$(mktemp -d)"
shots="${SKETRA_E2E_SHOTS:-$tmp}"
mkdir -p "$shots" "$tmp/tools"
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/demo.sh"
# The key pictures, kept also when a step failed: the contact sheet of the tool bar with each tool
# pressed, the drawn sheet, bob's read-only view, the close question.
keep_shots() {
  [ -d "$tmp/tools" ] && ls "$tmp"/tools/[0-9]*.png > /dev/null 2>&1 &&
    montage-im6.q16 -label '%t' "$tmp"/tools/[0-9]*.png -tile x1 -geometry +4+4 "$shots/work-tools.png" 2> /dev/null
  local f
  for f in fresh text-typed text drawn-screen zoom-menu list menu-alice bob bob-played menu-bob again-list-screen \
    question ${SKETRA_E2E_MORE_SHOTS:-}; do
    [ -f "$tmp/$f.png" ] && cp "$tmp/$f.png" "$shots/work-$f.png"
  done
}
cleanup() {
  keep_shots
  stop_started
  rm -rf "$tmp"
}
trap cleanup EXIT

# --- pictures ------------------------------------------------------------------------------------------
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# --- the virtual display, the sound server, the service ------------------------------------------------
start_xvfb
export APPDATA="$tmp/appdata" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A sound server of our own: a null sink to play into (its monitor tells whether anything played) and
# a sine source as the microphone. It runs as root too (with a warning).
pulse="$tmp/pulse"
mkdir -p "$pulse/config"
env -u PULSE_SERVER -u DBUS_SESSION_BUS_ADDRESS HOME="$pulse" XDG_RUNTIME_DIR="$pulse" \
  XDG_CONFIG_HOME="$pulse/config" PULSE_RUNTIME_PATH="$pulse/rt" PULSE_STATE_PATH="$pulse/state" \
  pulseaudio --daemonize=no -n --exit-idle-time=-1 --system=no --disallow-exit --use-pid-file=no \
  --log-target=stderr -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
  -L "module-null-sink sink_name=sketra_null rate=8000 channels=1" \
  -L "module-sine-source source_name=sketra_sine rate=8000 frequency=440" 2> "$tmp/pulse.log" &
pids+=($!)
export PULSE_SERVER="unix:$pulse/native" PULSE_SOURCE=sketra_sine PULSE_SINK=sketra_null
wait_until 30 pactl info > /dev/null 2>&1 || { cat "$tmp/pulse.log"; echo "FAIL: pulseaudio did not start"; exit 1; }
pactl set-default-source sketra_sine && pactl set-default-sink sketra_null || fail "default devices"

start_demo_service
alice_id="$(sql "select id from users where name = 'alice'")"

# --- the editor window -----------------------------------------------------------------------------------
# The window as the screen shows it, with the floating start button over its corner: kept pictures.
screen_shot() { import -window root -crop "${ww}x${wh}+$wx+$wy" +repage "$1"; }
# Tool buttons: left column x 18, right column x 52, rows below the 30-pixel caption.
declare -A tool_at=(
  [hand]="18 80" [move]="52 80" [pen]="18 112" [line]="52 112" [arrow]="18 141" [eraser]="52 141"
  [rectangle]="18 174" [rounded]="52 174" [cloud]="18 203" [ellipse]="52 203" [text]="18 236"
  [voice]="52 236" [picture]="18 265"
)
# The sheet list panel (Tab) at the top right of the drawing area: rows of 68 pixels from y 50, the
# eye column at the left, the colour swatch, the name.
list_area="252x300+760+32"
row_y() { echo $((84 + 68 * $1)); }
eye_x=773
name_x=900
# The colour of a row's swatch, as ImageMagick names it.
swatch() { convert-im6.q16 "$1" -crop "1x1+831+$(($(row_y "$2") - 1))" +repage -format '%[pixel:p{0,0}]' info:; }
swatches() { echo "$(swatch "$1" 0) $(swatch "$1" 1) $(swatch "$1" 2)"; }
# Pixels of the eye mark of a row that differ between two pictures.
eye_changed() { changed "$1" "16x16+$((eye_x - 8))+$(($(row_y "$3") - 8))" "$2"; }
# Dark pixels (text) of a region of the screen: enabled menu entries have them, disabled ones not.
dark_pixels() {
  convert-im6.q16 "$1" -crop "$2" +repage -colorspace Gray -threshold 35% -negate \
    -format '%[fx:round(mean * w * h)]' info:
}
declare -A colour_at=([black]="16 292" [white]="48 292" [red]="16 319" [yellow]="48 319" [blue]="16 344" [green]="48 344")
declare -A width_at=([1]="35 381" [3]="35 411" [6]="35 441")
toolbar="72x450+0+30"
tool() {  # NAME: the button pressed, and the tool bar kept for the contact sheet
  # shellcheck disable=SC2086
  click ${tool_at[$1]}
  sleep 0.3
  shot "$tmp/tools/bar.png"
  convert-im6.q16 "$tmp/tools/bar.png" -crop "$toolbar" +repage "$tmp/tools/$(printf '%02d' "${#tools_done[@]}")-$1.png"
  tools_done+=("$1")
}
tools_done=()

# ======================================================================================================
step "alice opens the demo project and makes a white sheet with the colour chooser (Ctrl+N)"
open_editor alice
alice_host=$host_pid
echo "window $win at $wx,$wy"
sleep 3  # the sheets follow the caption from the service
click 600 700  # the hand tool: a click only gives the window the focus
xdotool key ctrl+n
wait_until 60 has_window "^选择硫酸纸颜色\$" || fail "Ctrl+N opened no colour chooser"
chooser="$(window_of "^选择硫酸纸颜色\$")"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
# The white paper, the middle of the three.
xdotool mousemove --sync $((X + 145)) $((Y + 76)) click 1
wait_until 30 no_window "^选择硫酸纸颜色\$" || fail "the colour chooser stayed open"
sleep 1
shot "$tmp/fresh.png"

# Drawn regions, in window coordinates.
r_pen="240x90+100+70"
r_line="200x70+370+80"
r_arrow="200x70+610+80"
r_rect="160x110+100+190"
r_round="160x110+290+190"
r_cloud="160x110+480+190"
r_ellipse="160x110+670+190"
r_text="200x100+110+350"
r_voice="100x50+695+395"

step "pixel pen, then the eraser across its stroke"
tool pen
before="$tmp/fresh.png"
drag 120 90 330 140
wait_changed "$before" "$r_pen" "$tmp/pen.png" || fail "the pen drew nothing"
tool eraser
drag 225 70 225 160
wait_changed "$tmp/pen.png" "$r_pen" "$tmp/erased.png" 5 || fail "the eraser took nothing away"

step "line and arrow"
tool line
drag 380 90 560 140
wait_changed "$tmp/erased.png" "$r_line" "$tmp/line.png" || fail "the line tool drew nothing"
tool arrow
drag 620 90 800 140
wait_changed "$tmp/line.png" "$r_arrow" "$tmp/arrow.png" || fail "the arrow tool drew nothing"

step "red and width 6 with the buttons, the three rectangles, and blue for the selected one"
tool rectangle
# shellcheck disable=SC2086
click ${colour_at[red]}
# shellcheck disable=SC2086
click ${width_at[6]}
sleep 0.3
drag 110 200 250 290
wait_changed "$tmp/arrow.png" "$r_rect" "$tmp/rect.png" || fail "the rectangle tool drew nothing"
tool rounded
drag 300 200 440 290
wait_changed "$tmp/rect.png" "$r_round" "$tmp/round.png" || fail "the rounded rectangle tool drew nothing"
tool cloud
drag 490 200 630 290
wait_changed "$tmp/round.png" "$r_cloud" "$tmp/cloud-red.png" || fail "the cloud rectangle tool drew nothing"
# The new item is still selected: blue recolours it (and not the pen).
# shellcheck disable=SC2086
click ${colour_at[blue]}
wait_changed "$tmp/cloud-red.png" "$r_cloud" "$tmp/cloud.png" || fail "blue did not recolour the selected cloud"

step "an ellipse, undone with Ctrl+Z and redone with Ctrl+Y"
tool ellipse
drag 680 200 820 290
wait_changed "$tmp/cloud.png" "$r_ellipse" "$tmp/ellipse.png" || fail "the ellipse tool drew nothing"
xdotool key ctrl+z
wait_changed "$tmp/ellipse.png" "$r_ellipse" "$tmp/undone.png" || fail "Ctrl+Z changed nothing"
xdotool key ctrl+y
wait_changed "$tmp/undone.png" "$r_ellipse" "$tmp/redone.png" || fail "Ctrl+Y changed nothing"
# Counted in red pixels: the selection frame of the drawn ellipse is no part of it.
drawn_red="$(red_pixels "$tmp/ellipse.png" "$r_ellipse")"
undone_red="$(red_pixels "$tmp/undone.png" "$r_ellipse")"
redone_red="$(red_pixels "$tmp/redone.png" "$r_ellipse")"
echo "red pixels of the ellipse: drawn $drawn_red, undone $undone_red, redone $redone_red"
[ "$drawn_red" -gt 300 ] || fail "the ellipse is not red"
[ $((undone_red * 10)) -lt "$drawn_red" ] || fail "Ctrl+Z did not take the ellipse away"
[ $(((redone_red - drawn_red) * (redone_red - drawn_red) * 100)) -lt $((drawn_red * drawn_red)) ] ||
  fail "Ctrl+Y did not bring the ellipse back"

step "a rubber band over the three rectangles with the move tool, and a drag of them 20 down as one"
tool move
drag 95 180 640 296
sleep 0.5
shot "$tmp/banded.png"
# Pressed on the rectangle's left edge: the group follows.
drag 111 245 111 265
wait_changed "$tmp/banded.png" "160x140+100+190" "$tmp/group-moved.png" || fail "dragging the band's group moved nothing"
[ "$(changed "$tmp/banded.png" "160x140+480+190" "$tmp/group-moved.png")" -gt 20 ] || fail "the cloud rectangle did not move with the group"
[ "$(changed "$tmp/banded.png" "$r_ellipse" "$tmp/group-moved.png")" -lt 5 ] || fail "the ellipse outside the band moved"

step "a coloured text: placed, opened with a double click, typed into"
tool text
click 120 360
wait_changed "$tmp/redone.png" "$r_text" "$tmp/text-placed.png" || fail "the text tool placed nothing"
double_click 160 390
sleep 0.5
typed="Sketra note 你好"
xdotool type --delay 60 "$typed"
sleep 0.5
shot "$tmp/text-typed.png"
# A click on an empty spot (the sheet has ink there) ends the typing: the editor box goes and the
# text shows in the item's colour, the pen's red.
click 600 650
wait_changed "$tmp/text-typed.png" "$r_text" "$tmp/text.png" || fail "a click beside the text did not end the typing"
text_red="$(red_pixels "$tmp/text.png" "$r_text")"
echo "red pixels of the text: $text_red"
[ "$text_red" -gt 50 ] || fail "the typed text does not show in red"

step "a plain text note (W) and both callouts (K, O), their tails toward two corners, typed into"
r_plain="200x100+460+470"
r_callouts="500x150+430+595"
shot "$tmp/notes-before.png"
xdotool key w
sleep 0.3
click 470 480
wait_changed "$tmp/notes-before.png" "$r_plain" "$tmp/plain-placed.png" || fail "the plain text tool placed nothing"
double_click 560 520
sleep 0.5
xdotool type --delay 60 "plain words"
click 980 560
sleep 0.5
# Pressed where the tail points, dragged to where the bubble goes: down and left puts the tail on the
# bubble's top right; up and right, on its bottom left.
xdotool key o
sleep 0.3
drag 800 600 750 640
sleep 0.5
xdotool key k
sleep 0.3
drag 460 720 510 680
sleep 0.5
shot "$tmp/callouts.png"
callout_red="$(red_pixels "$tmp/callouts.png" "$r_callouts")"
echo "red pixels of the callouts' frames: $callout_red"
[ "$callout_red" -gt 400 ] || fail "the callouts' red frames do not show"
double_click 791 677
sleep 0.5
xdotool type --delay 60 "oval words"
click 980 560
sleep 0.5
double_click 535 657
sleep 0.5
xdotool type --delay 60 "round words"
click 980 560
sleep 0.5
shot "$tmp/notes.png"

step "a picture through the open dialog"
convert-im6.q16 -size 120x80 gradient:orange-purple -fill white -draw "circle 60,40 60,20" "$tmp/stamp.png"
tool picture
wait_until 60 has_window "^(Open|打开)" || fail "no open dialog"
sleep 0.5
xdotool type --delay 30 "$tmp/stamp.png"
xdotool key Return
wait_until 60 no_window "^(Open|打开)" || fail "the open dialog stayed"
sleep 1
shot "$tmp/picture.png"
[ "$(changed "$tmp/text.png" "900x700+72+30" "$tmp/picture.png")" -gt 500 ] || fail "no picture came"

step "a voice note recorded from the sound server"
tool voice
click 700 400
wait_changed "$tmp/picture.png" "$r_voice" "$tmp/voice-placed.png" || fail "the voice tool placed no note"
# The note's round button sits 10 pixels in: a click records (the counter runs), the next one stops.
note_counter="40x20+740+405"
click 718 417
wait_changed "$tmp/voice-placed.png" "$note_counter" "$tmp/recording.png" 3 || fail "the note does not record"
sleep 4
click 718 417
sleep 1.5
shot "$tmp/voice.png"
sleep 1.5
shot "$tmp/voice-later.png"
[ "$(changed "$tmp/voice.png" "$note_counter" "$tmp/voice-later.png")" -lt 3 ] || fail "the recording did not stop"

step "zoom with Ctrl+= and back to 100% through the zoom button's menu"
zoom_button="60x22+0+746"
shot "$tmp/zoom-before.png"
xdotool key ctrl+equal
wait_changed "$tmp/zoom-before.png" "$zoom_button" "$tmp/zoom-in.png" 5 || fail "Ctrl+= did not zoom"
click 30 757
sleep 1
screen_shot "$tmp/zoom-menu.png"
# The menu opens upwards over the bottom bar: 9 rows of 22 pixels and a separator of 4 (the 7 levels,
# then the two fits), "100%" the fourth row.
click 40 $((746 - 9 * 22 - 4 - 4 + 3 * 22 + 11))
sleep 1
wait_changed "$tmp/zoom-in.png" "$zoom_button" "$tmp/zoom-back.png" 5 || fail "the zoom menu changed nothing"
[ "$(changed "$tmp/zoom-before.png" "$zoom_button" "$tmp/zoom-back.png")" -lt 5 ] || fail "the zoom menu did not go back to 100%"
shot "$tmp/drawn.png"
screen_shot "$tmp/drawn-screen.png"

step "Ctrl+S saves; the archive the service keeps holds every item kind, the ink and the voice"
sheets_before="$(sql "select count(*) from sheets where upload_time > 0")"
xdotool key ctrl+s
saved() { [ "$(sql "select count(*) from sheets where upload_time > 0 and file <> ''")" -gt "$sheets_before" ]; }
wait_until 120 saved || fail "nothing was uploaded"
read -r sheet_id sheet_file <<< "$(sql "select id, file from sheets where creator_id = $alice_id and file <> '' order by upload_time desc, id desc limit 1" | tr '|' ' ')"
echo "sheet $sheet_id saved as $sheet_file"
curl -sf -o "$tmp/alice.zip" "$server/files/$sheet_file" || fail "the archive cannot be downloaded"
unzip -l "$tmp/alice.zip" > "$tmp/alice.list" || fail "the archive is no ZIP"
cat "$tmp/alice.list"
entries() { awk 'NR > 3 && NF >= 4 { print $4 }' "$tmp/alice.list"; }
for kind in 4 5 7 8 9 10 12 13 14; do
  entries | grep -Eq "^[0-9]+_$kind\.json\$" || fail "no item of kind $kind in the archive"
done
entries | grep -Eq '^[0-9]+\.linebuf$' || fail "no ink tiles in the archive"
entries | grep -Eq '^[0-9a-f]{32}\.png$' || fail "no picture file in the archive"
audio_size="$(awk 'NR > 3 && $4 ~ /^[0-9]+\.audio$/ { print $1 }' "$tmp/alice.list" | head -n 1)"
echo "voice note: ${audio_size:-none} bytes"
# 1618 bytes a second; the note was recorded for about 4 seconds.
[ -n "$audio_size" ] && [ "$audio_size" -ge 3236 ] || fail "the voice note is missing or too short (${audio_size:-none})"
rect_json="$(unzip -p "$tmp/alice.zip" "$(entries | grep -E '_7\.json$' | head -n 1)")"
echo "$rect_json" | grep -q '"pencolor":"4294901760"' || fail "the rectangle is not red: $rect_json"
echo "$rect_json" | grep -Eq '"thickness":6[,}]' || fail "the rectangle is not 6 wide: $rect_json"
cloud_json="$(unzip -p "$tmp/alice.zip" "$(entries | grep -E '_9\.json$' | head -n 1)")"
echo "$cloud_json" | grep -q '"pencolor":"4278190335"' || fail "the cloud rectangle is not blue: $cloud_json"
# The band's three rectangles lie 20 below the ellipse they were drawn level with.
top_of() { unzip -p "$tmp/alice.zip" "$(entries | grep -E "_$1\.json\$" | head -n 1)" | grep -Eo '"top":-?[0-9]+' | head -n 1 | cut -d: -f2; }
ellipse_top="$(top_of 10)"
[ -n "$ellipse_top" ] || fail "the ellipse keeps no top"
for kind in 7 8 9; do
  [ "$(top_of $kind)" = "$((ellipse_top + 20))" ] || fail "the item of kind $kind lies at $(top_of $kind), not 20 below the ellipse ($ellipse_top)"
done
text_json="$(unzip -p "$tmp/alice.zip" "$(entries | grep -E '_12\.json$' | head -n 1)")"
echo "$text_json" | grep -q 'Sketra note' || fail "the text item does not hold the typed text: $text_json"
for pair in "11 plain words" "16 round words" "17 oval words"; do
  read -r kind words <<< "$pair"
  note_json="$(unzip -p "$tmp/alice.zip" "$(entries | grep -E "_$kind\.json\$" | head -n 1)")"
  echo "$note_json" | grep -q "$words" || fail "the note of kind $kind does not hold \"$words\": $note_json"
done

step "the sheet list (Tab): rename through the row menu, reorder with Ctrl+[ and by dragging, hide"
shot "$tmp/list-closed.png"
xdotool key Tab
wait_changed "$tmp/list-closed.png" "$list_area" "$tmp/list-open.png" 100 || fail "Tab did not open the sheet list"
# Alice's new sheet is the top row, bob's below it, alice's older one last.
read -r top_colour mid_colour low_colour <<< "$(swatches "$tmp/list-open.png")"
echo "rows: $top_colour, $mid_colour, $low_colour"
xdotool mousemove --sync $((wx + name_x)) $((wy + $(row_y 0))) click 3
sleep 1
import -window root "$tmp/menu-alice.png"
# The row menu opens at the pointer: "删除硫酸纸" then "重命名".
menu_x=$((wx + name_x))
menu_y=$((wy + $(row_y 0)))
alice_menu_ink="$(dark_pixels "$tmp/menu-alice.png" "80x42+$((menu_x + 28))+$((menu_y + 3))")"
xdotool mousemove --sync $((menu_x + 50)) $((menu_y + 34)) click 1
wait_until 30 has_window "^重命名\$" || fail "the row menu's 重命名 opened no input box"
xdotool key ctrl+a
# Characters that the keyboard map lacks are typed through a key code that xdotool maps for each one
# and then takes back: a busy editor may read the key only after that, so each gets time.
xdotool type --delay 300 "甲方意见"
xdotool key Return
wait_until 30 no_window "^重命名\$" || fail "the rename box stayed"
renamed() { [ "$(sql "select name from sheets where id = $sheet_id")" = "甲方意见" ]; }
wait_until 30 renamed || fail "the service does not have the new name: $(sql "select name from sheets where id = $sheet_id")"
# Bob's sheet one row up with Ctrl+[, then alice's older sheet dragged from the last row to the top.
click $name_x "$(row_y 1)"
sleep 0.5
xdotool key ctrl+bracketleft
sleep 1
shot "$tmp/list-up.png"
[ "$(swatches "$tmp/list-up.png")" = "$mid_colour $top_colour $low_colour" ] ||
  fail "Ctrl+[ did not move the second row up: $(swatches "$tmp/list-up.png")"
xdotool mousemove --sync $((wx + name_x)) $((wy + $(row_y 2))) mousedown 1
for i in $(seq 1 15); do
  xdotool mousemove --sync $((wx + name_x)) $((wy + $(row_y 2) - i * 9))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 1
shot "$tmp/list-dragged.png"
[ "$(swatches "$tmp/list-dragged.png")" = "$low_colour $mid_colour $top_colour" ] ||
  fail "dragging the last row to the top did not reorder: $(swatches "$tmp/list-dragged.png")"
# The eye of alice's new sheet, now the last row: her drawing goes from the view.
click $eye_x "$(row_y 2)"
wait_changed "$tmp/list-dragged.png" "$r_rect" "$tmp/list-hidden.png" || fail "hiding the sheet changed nothing"
[ "$(red_pixels "$tmp/list-hidden.png" "$r_rect")" -lt 20 ] || fail "the hidden sheet's rectangle still shows"
[ "$(eye_changed "$tmp/list-dragged.png" "$tmp/list-hidden.png" 2)" -gt 5 ] || fail "the eye mark did not change"
screen_shot "$tmp/list.png"

step "alice closes: everything is saved, so nothing is asked"
click 1008 12
wait_until 60 gone "$alice_host" || fail "alice's editor did not close"
has_window "^Sketra\$" && fail "a question came although everything was saved"

# ======================================================================================================
step "bob starts on his own sheet, then sees alice's read-only, with her items and ink"
open_editor bob
bob_host=$host_pid
# Nothing stored for bob yet: he starts on his own sheet, the top one he may edit, so no tip says
# he may not (the caption is set once the sheets are in).
sleep 1
shot "$tmp/bob-start.png"
tip="$(red_pixels "$tmp/bob-start.png" "400x20+72+746")"
echo "red pixels in bob's tip label at the start: $tip"
[ "$tip" -lt 30 ] || fail "bob did not start on his own sheet"
# Alice's new sheet, the top row, chosen in the list; the caption bar only takes the focus.
click 500 15
xdotool key Tab
wait_changed "$tmp/bob-start.png" "$list_area" "$tmp/bob-list-open.png" 100 || fail "Tab did not open bob's sheet list"
click $name_x "$(row_y 0)"
sleep 0.5
xdotool key Tab
wait_changed "$tmp/bob-list-open.png" "$list_area" "$tmp/bob-list-closed.png" 100 || fail "Tab did not close bob's sheet list"
tip=0
for _ in $(seq 1 60); do
  shot "$tmp/bob.png"
  tip="$(red_pixels "$tmp/bob.png" "400x20+72+746")"
  [ "$tip" -gt 30 ] && break
  sleep 0.5
done
echo "red pixels in bob's tip label: $tip"
[ "$tip" -gt 30 ] || fail "no tip that bob may not edit"
sleep 1
shot "$tmp/bob.png"
for r in "$r_pen" "$r_line" "$r_arrow" "$r_rect" "$r_round" "$r_cloud" "$r_ellipse"; do
  near="$(distance "$tmp/bob.png" "$r" "$tmp/drawn.png")"
  far="$(distance "$tmp/bob.png" "$r" "$tmp/fresh.png")"
  echo "region $r: from alice's drawing $near, from the empty sheet $far"
  above "$far" 3 || fail "bob's view of $r looks like the empty sheet ($far)"
  above "$far" "$(awk -v n="$near" 'BEGIN { print 2 * n }')" || fail "bob's view of $r is not alice's drawing ($near, $far)"
done
# The tools are disabled: the rectangle button does not go down, the R key neither.
shot "$tmp/bob-bar.png"
tool rectangle
xdotool key r
sleep 1
shot "$tmp/bob-bar-after.png"
[ "$(changed "$tmp/bob-bar.png" "$toolbar" "$tmp/bob-bar-after.png")" -lt 5 ] || fail "a tool reacted on bob's view"
[ "$(changed "$tmp/drawn.png" "$toolbar" "$tmp/bob-bar-after.png")" -gt 50 ] ||
  fail "bob's tool bar looks like alice's enabled one"

step "bob plays the voice note: the sound server's sink gets audio"
parecord --raw --format=s16le --rate=8000 --channels=1 -d sketra_null.monitor "$tmp/played.raw" &
recorder=$!
pids+=("$recorder")
sleep 1
click 718 417
playing=0
for _ in $(seq 1 40); do
  if [ -n "$(pactl list short sink-inputs)" ]; then playing=1; fi
  sleep 0.1
done
sleep 4
kill "$recorder" 2> /dev/null
wait "$recorder" 2> /dev/null
screen_shot "$tmp/bob-played.png"
peak="$(od -An -td2 -v "$tmp/played.raw" | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }')"
echo "a stream played: $playing, peak on the sink's monitor: $peak"
[ "$playing" -eq 1 ] || fail "no stream played into the sink"
[ "$peak" -gt 500 ] || fail "the sink got no sound (peak $peak)"
step "bob's row menu on alice's sheet: 重命名 and 删除硫酸纸 are disabled"
xdotool key Tab
wait_changed "$tmp/bob-played.png" "$list_area" "$tmp/bob-list.png" 100 || fail "Tab did not open bob's sheet list"
xdotool mousemove --sync $((wx + name_x)) $((wy + $(row_y 0))) click 3
sleep 1
import -window root "$tmp/menu-bob.png"
bob_menu_ink="$(dark_pixels "$tmp/menu-bob.png" "80x42+$((wx + name_x + 28))+$((wy + $(row_y 0) + 3))")"
echo "dark pixels of 删除硫酸纸 and 重命名: for alice $alice_menu_ink, for bob $bob_menu_ink"
[ "$alice_menu_ink" -gt 100 ] || fail "alice's row menu shows no enabled entries ($alice_menu_ink)"
[ $((bob_menu_ink * 5)) -lt "$alice_menu_ink" ] || fail "bob's rename and delete look enabled ($bob_menu_ink)"
xdotool key Escape
SKETRA_SESSION_FILE="$tmp/host-bob/session" "$bin/ostrel-host" send close > /dev/null || fail "send close"
wait_until 60 gone "$bob_host" || fail "bob's editor did not close on the host's close"

# ======================================================================================================
step "alice again: the list's order and visibility come back"
open_editor alice
alice_host=$host_pid
sleep 3
shot "$tmp/again-closed.png"
xdotool key Tab
wait_changed "$tmp/again-closed.png" "$list_area" "$tmp/again-list.png" 100 || fail "Tab did not open the sheet list"
[ "$(swatches "$tmp/again-list.png")" = "$low_colour $mid_colour $top_colour" ] ||
  fail "the order did not come back: $(swatches "$tmp/again-list.png")"
[ "$(eye_changed "$tmp/list-hidden.png" "$tmp/again-list.png" 2)" -lt 5 ] || fail "the sheet is not hidden any more"
[ "$(eye_changed "$tmp/list-hidden.png" "$tmp/again-list.png" 0)" -lt 5 ] || fail "the top sheet's eye changed"
[ "$(red_pixels "$tmp/again-list.png" "$r_rect")" -lt 20 ] || fail "the hidden sheet shows"
screen_shot "$tmp/again-list-screen.png"

step "alice again: unsaved work, closing asks, 否 keeps the window"
# Her sheet shown again with its eye, then drawn on.
click $eye_x "$(row_y 2)"
wait_changed "$tmp/again-list.png" "$r_rect" "$tmp/again.png" || fail "showing the sheet again changed nothing"
# The notes came back from the service's archive: the callouts' red frames and the plain note's red
# words, paler under the sheets now lying over them. The archive keeps no tail: both sit at the top left.
reddish() {
  convert-im6.q16 "$1" -crop "$2" +repage -fx '(r - g > 0.25 && r - b > 0.25) ? 1 : 0' \
    -format '%[fx:round(mean * w * h)]' info:
}
again_red="$(reddish "$tmp/again.png" "$r_callouts")"
plain_red="$(reddish "$tmp/again.png" "$r_plain")"
echo "reddish pixels read back: callouts $again_red (before the save $(reddish "$tmp/notes.png" "$r_callouts")), plain note $plain_red"
[ "$again_red" -gt 2000 ] || fail "the callouts did not come back"
[ "$plain_red" -gt 40 ] || fail "the plain note did not come back"
tool pen
drag 150 600 400 650
wait_changed "$tmp/again.png" "300x80+140+590" "$tmp/unsaved.png" || fail "the pen drew nothing on the second start"
click 1008 12
wait_until 60 has_window "^Sketra\$" || fail "closing with unsaved work asked nothing"
question="$(window_of "^Sketra\$")"
eval "$(xdotool getwindowgeometry --shell "$question")"
import -window root "$tmp/question.png"
# "否" is the right button of the bottom strip, "是" left of it.
xdotool mousemove --sync $((X + WIDTH - 12 - 35)) $((Y + HEIGHT - 19)) click 1
wait_until 30 no_window "^Sketra\$" || fail "the question stayed after 否"
sleep 2
has_window "^$caption\$" || fail "the window closed although the answer was 否"
gone "$alice_host" && fail "the editor ended although the answer was 否"
click 1008 12
wait_until 60 has_window "^Sketra\$" || fail "the second close asked nothing"
question="$(window_of "^Sketra\$")"
eval "$(xdotool getwindowgeometry --shell "$question")"
xdotool mousemove --sync $((X + WIDTH - 12 - 70 - 8 - 35)) $((Y + HEIGHT - 19)) click 1
wait_until 60 gone "$alice_host" || fail "是 did not close the editor"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "work journey: all passed"
