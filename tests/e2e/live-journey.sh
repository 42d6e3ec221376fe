#!/usr/bin/env bash
# Another user's saved work reaches an open window, with the real editors of alice and bob side by
# side on a virtual display, each run by its own host client that follows the service's change feed:
#   alice draws a rectangle on her own sheet and leaves it unsaved;
#   bob makes a sheet, draws and saves: it appears in alice's list and view;
#   bob draws more and saves again: alice sees the change;
#   bob's sheet is renamed and then deleted on the service: alice's list follows;
#   throughout, alice's own drawing stays, her undo and redo still work, and she can save it.
# Usage: live-journey.sh BIN_DIR   (exits 77, "skipped", when a tool it needs is missing)
# SKETRA_E2E_SHOTS=DIR keeps the key screenshots there.
set -uo pipefail

bin="$(realpath "${1:?usage: live-journey.sh BIN_DIR}")"
for tool in Xvfb xdotool import convert-im6.q16 sqlite3 curl; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done

tmp="$(mktemp -d)"
shots="${SKETRA_E2E_SHOTS:-$tmp}"
mkdir -p "$shots"
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/demo.sh"
cleanup() {
  local f
  for f in alice-drawn alice-got-sheet alice-got-change alice-renamed alice-deleted alice-saved; do
    [ -f "$tmp/$f.png" ] && cp "$tmp/$f.png" "$shots/live-$f.png"
  done
  stop_started
  rm -rf "$tmp"
}
trap cleanup EXIT

start_xvfb
export APPDATA="$tmp/appdata" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
start_demo_service
bob_id="$(sql "select id from users where name = 'bob'")"
alice_id="$(sql "select id from users where name = 'alice'")"

# Both editors have the same caption: each is found by its process and put where it stays.
declare -A win_of wx_of wy_of
open_as() {  # USER X Y
  local editor="" w=""
  open_editor "$1"
  wait_until 60 eval 'editor="$(pgrep -P "$host_pid" -x sketra)"; [ -n "$editor" ]' || fail "no editor process for $1"
  wait_until 60 eval 'w="$(xdotool search --all --onlyvisible --pid "$editor" --name "^$caption\$" 2> /dev/null | head -n 1)"; [ -n "$w" ]' ||
    fail "no window of $1's editor"
  xdotool windowmove --sync "$w" "$2" "$3"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$w")"
  echo "$1's window $w at $X,$Y (${WIDTH}x$HEIGHT)"
  win_of[$1]=$w
  wx_of[$1]=$X
  wy_of[$1]=$Y
}
# Mouse, keys and shots go to USER's window, brought to the top.
as() {
  win=${win_of[$1]}
  wx=${wx_of[$1]}
  wy=${wy_of[$1]}
  xdotool windowraise "$win"
  xdotool windowfocus --sync "$win" 2> /dev/null
  sleep 0.3
  # A click on the bottom bar gives the window the keyboard and touches no sheet.
  click 600 757
}
park() { xdotool mousemove --sync $((wx + 36)) $((wy + 600)); sleep 0.3; }
declare -A tool_at=([move]="52 80" [rectangle]="18 174")
# Rows of the sheet list (Tab): 68 pixels each; a row's colour swatch at x 831, its name from x 900.
row_y() { echo $((84 + 68 * $1)); }
# A row without a sheet shows the list's background, as the panel's empty foot does.
pixel() { convert-im6.q16 "$1" -crop "1x1+$2+$3" +repage -format '%[hex:p{0,0}]' info:; }
no_row() {  # PICTURE ROW
  [ "$(pixel "$1" 831 $(($(row_y "$2") - 1)))" = "$(pixel "$1" 831 395)" ]
}
row_name="80x60+915+54"
# Where each user draws, in window coordinates (the same picture place in both windows).
alice_box="170x130+390+420"
bob_first="170x130+140+180"
bob_second="170x110+140+360"
wait_for_shot() {  # PICTURE SECONDS COMMAND...: shots of the window until COMMAND holds for it
  local picture=$1 limit=$2
  shift 2
  for _ in $(seq 1 $((limit * 4))); do
    shot "$picture"
    "$@" && return 0
    sleep 0.25
  done
  return 1
}
differs() { [ "$(changed "$1" "$2" "$3")" -gt 20 ]; }
same() { [ "$(changed "$1" "$2" "$3")" -lt 5 ]; }
bob_saved_count() { sql "select count(*) from sheets where creator_id = $bob_id and file <> ''"; }

# ======================================================================================================
step "alice and bob open the project"
open_as alice 0 0
alice_host=$host_pid
open_as bob 256 132
bob_host=$host_pid
sleep 3

step "alice draws a rectangle on her own sheet and keeps it unsaved, with the sheet list open"
as alice
park
shot "$tmp/alice-open.png"
# shellcheck disable=SC2086
click ${tool_at[rectangle]}
drag 400 430 550 540
park
wait_changed "$tmp/alice-open.png" "$alice_box" "$tmp/alice-drawn.png" || fail "alice's rectangle tool drew nothing"
xdotool key Tab
sleep 1
park
shot "$tmp/alice-list.png"
no_row "$tmp/alice-list.png" 1 && fail "alice's list does not show the project's two sheets"
no_row "$tmp/alice-list.png" 2 || fail "alice's list shows a third row before bob made one"

step "bob makes a sheet, draws a rectangle and saves"
as bob
xdotool key ctrl+n
wait_until 60 has_window "^选择硫酸纸颜色\$" || fail "Ctrl+N opened no colour chooser"
chooser="$(window_of "^选择硫酸纸颜色\$")"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool mousemove --sync $((X + 145)) $((Y + 76)) click 1
wait_until 30 no_window "^选择硫酸纸颜色\$" || fail "the colour chooser stayed open"
sleep 1
# shellcheck disable=SC2086
click ${tool_at[rectangle]}
drag 150 190 300 300
sleep 0.5
xdotool key ctrl+s
wait_until 120 eval '[ "$(bob_saved_count)" -gt 0 ]' || fail "bob's sheet was not uploaded"
bob_sheet="$(sql "select id from sheets where creator_id = $bob_id and file <> '' order by id desc limit 1")"
echo "bob's sheet $bob_sheet uploaded"

step "alice's list and view show bob's sheet"
as alice
park
wait_for_shot "$tmp/alice-got-sheet.png" 30 eval '! no_row "$tmp/alice-got-sheet.png" 2' ||
  fail "no third row in alice's list"
wait_for_shot "$tmp/alice-got-sheet.png" 30 differs "$tmp/alice-list.png" "$bob_first" "$tmp/alice-got-sheet.png" ||
  fail "bob's rectangle is not in alice's view"
# Bob's sheet washes the whole view: alice's rectangle is still there under it.
differs "$tmp/alice-open.png" "$alice_box" "$tmp/alice-got-sheet.png" || fail "alice's own rectangle went"

step "bob draws more and saves again: alice sees the change"
before_upload="$(sql "select upload_time || file from sheets where id = $bob_sheet")"
as bob
# shellcheck disable=SC2086
click ${tool_at[rectangle]}
drag 150 370 300 460
sleep 0.5
xdotool key ctrl+s
wait_until 120 eval '[ "$(sql "select upload_time || file from sheets where id = $bob_sheet")" != "$before_upload" ]' ||
  fail "bob's change was not uploaded"
as alice
park
wait_for_shot "$tmp/alice-got-change.png" 30 differs "$tmp/alice-got-sheet.png" "$bob_second" "$tmp/alice-got-change.png" ||
  fail "bob's second rectangle is not in alice's view"
differs "$tmp/alice-open.png" "$alice_box" "$tmp/alice-got-change.png" || fail "alice's own rectangle went"

step "bob's sheet is renamed, then deleted: alice's list follows"
bob_token="$(cat "$tmp/secrets/bob.token")"
curl -sf -o "$tmp/rename.json" --data-urlencode "ostrelid=$bob_id" --data-urlencode "sign=$bob_token" \
  --data-urlencode "twodid=$bob_sheet" --data-urlencode "papername=李工改名" --data-urlencode "color=4294967295" \
  "$server/project/update-2d-configfile.action" || fail "the rename was refused"
grep -q '"errorid":0' "$tmp/rename.json" || fail "the rename was refused: $(cat "$tmp/rename.json")"
wait_for_shot "$tmp/alice-renamed.png" 30 differs "$tmp/alice-got-change.png" "$row_name" "$tmp/alice-renamed.png" ||
  fail "the top row's name did not change in alice's list"
curl -sf -o "$tmp/delete.json" "$server/project/deletesketra.action?ostrelid=$bob_id&sign=$bob_token&twodid=$bob_sheet" ||
  fail "the delete was refused"
wait_for_shot "$tmp/alice-deleted.png" 30 no_row "$tmp/alice-deleted.png" 2 || fail "bob's row stayed in alice's list"
wait_for_shot "$tmp/alice-deleted.png" 30 same "$tmp/alice-drawn.png" "$bob_first" "$tmp/alice-deleted.png" ||
  fail "bob's rectangle stayed in alice's view"
same "$tmp/alice-drawn.png" "$alice_box" "$tmp/alice-deleted.png" || fail "alice's own rectangle changed"
grep -c 'forwarded sheet' "$tmp/alice.log" | sed 's/^/messages forwarded to alice: /'

step "alice's undo history is hers: undo, redo, then save"
xdotool key Tab
sleep 0.5
park
xdotool key ctrl+z
wait_for_shot "$tmp/alice-undone.png" 20 same "$tmp/alice-open.png" "$alice_box" "$tmp/alice-undone.png" ||
  fail "Ctrl+Z did not take alice's rectangle back"
xdotool key ctrl+y
# (Redo puts the rectangle back unframed.)
wait_for_shot "$tmp/alice-redone.png" 20 differs "$tmp/alice-undone.png" "$alice_box" "$tmp/alice-redone.png" ||
  fail "Ctrl+Y did not bring alice's rectangle back"
alice_before="$(sql "select upload_time || file from sheets where id = 1")"
xdotool key ctrl+s
wait_until 120 eval '[ "$(sql "select upload_time || file from sheets where id = 1")" != "$alice_before" ]' ||
  fail "alice's sheet was not uploaded"
shot "$tmp/alice-saved.png"
[ "$(sql "select creator_id from sheets where id = 1")" = "$alice_id" ] || fail "sheet 1 is not alice's"

for u in alice bob; do
  as "$u"
  click 1008 12
done
wait_until 60 gone "$alice_host" || fail "alice's editor did not close"
wait_until 60 gone "$bob_host" || fail "bob's editor did not close"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "live journey: all passed"
