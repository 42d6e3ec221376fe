#!/usr/bin/env bash
# Drafts with the real editor under a virtual display, against the reference service and the host:
#   alice makes a sheet, draws ink and a rectangle, waits for the draft, and the editor is killed
#   (SIGKILL); started again, it asks about the draft, restoring gives back exactly what was drawn
#   (the draft's item JSON and ink tiles against the archive the save uploads);
#   she draws again, the service stops, the host asks the editor to close and the save fails; with
#   the service back, the next start restores that work too and saving uploads it.
# Usage: draft-journey.sh BIN_DIR   (exits 77, "skipped", when a tool it needs is missing)
set -uo pipefail

bin="$(realpath "${1:?usage: draft-journey.sh BIN_DIR}")"
for tool in Xvfb xdotool import convert-im6.q16 unzip sqlite3 curl md5sum; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done

tmp="$(mktemp -d)"
pids=()
service_pid=
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cleanup() {
  # SKETRA_E2E_SHOTS=DIR keeps the questions and the restored window there.
  [ -n "${SKETRA_E2E_SHOTS:-}" ] && mkdir -p "$SKETRA_E2E_SHOTS" && cp "$tmp"/*.png "$SKETRA_E2E_SHOTS/" 2> /dev/null
  stop_started
  rm -rf "$tmp"
}
trap cleanup EXIT

start_xvfb
export APPDATA="$tmp/appdata" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$bin/cloud-service" seed-demo --db "$tmp/cloud.sqlite" --store "$tmp/store" --secrets "$tmp/secrets" > /dev/null ||
  { echo "FAIL: seed"; exit 1; }
start_service() {  # PORT (0: any)
  rm -f "$tmp/port"
  "$bin/cloud-service" serve --db "$tmp/cloud.sqlite" --store "$tmp/store" --port "$1" --port-file "$tmp/port" \
    2>> "$tmp/service.log" &
  service_pid=$!
  pids+=("$service_pid")
  wait_until 60 test -s "$tmp/port" || { cat "$tmp/service.log"; echo "FAIL: the service did not start"; exit 1; }
}
start_service 0
port="$(cat "$tmp/port")"
server="http://127.0.0.1:$port"
export SKETRA_SESSION_FILE="$tmp/host-alice/session"
"$bin/ostrel-host" login --server "$server" --user alice --password-file "$tmp/secrets/demo.password" > /dev/null ||
  { echo "FAIL: login"; exit 1; }
sql() { sqlite3 -cmd '.timeout 10000' "$tmp/cloud.sqlite" "$1"; }
alice_id="$(sql "select id from users where name = 'alice'")"
drafts="$APPDATA/Ostrel Files/Users/$alice_id/2DProjects/1/Drafts"

caption="示例楼层平面 - 示例设计组\\(1\\) - Sketra"
open_editor() {  # -> $host_pid, $win, $wx, $wy
  "$bin/ostrel-host" open --project 1 --log "$tmp/host.log" -- "$bin/sketra" >> "$tmp/alice.out" 2>&1 &
  host_pid=$!
  pids+=("$host_pid")
  wait_until 120 has_window "^$caption\$" || { cat "$tmp/alice.out"; echo "FAIL: no editor window"; exit 1; }
  win="$(window_of "^$caption\$")"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X
  wy=$Y
}
click() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click 1; }
drag() {
  local i
  xdotool mousemove --sync $((wx + $1)) $((wy + $2)) mousedown 1
  for i in $(seq 1 12); do
    xdotool mousemove --sync $((wx + $1 + ($3 - $1) * i / 12)) $((wy + $2 + ($4 - $2) * i / 12))
    sleep 0.03
  done
  xdotool mouseup 1
}
# The message box "Sketra": its left ("是") or only button.
answer_yes() {
  wait_until 60 has_window "^Sketra\$" || { fail "no question came: $1"; return 1; }
  local q
  q="$(window_of "^Sketra\$")"
  eval "$(xdotool getwindowgeometry --shell "$q")"
  import -window root "$tmp/question-$2.png"
  xdotool mousemove --sync $((X + WIDTH - 12 - 70 - 8 - 35)) $((Y + HEIGHT - 19)) click 1
  wait_until 30 no_window "^Sketra\$" || fail "the question stayed: $1"
}
# The item JSON, pen style and ink tiles of an archive, one digest per entry.
entries_of() {  # ZIP
  unzip -Z1 "$1" | grep -E '(\.json|\.linebuf)$' | sort | while read -r e; do
    echo "$e $(unzip -p "$1" "$e" | md5sum | cut -d' ' -f1)"
  done
}
files_before=
saved_archive() {  # -> $tmp/uploaded.zip once one of alice's sheets names a file it did not before
  local file
  file="$(sql "select file from sheets where creator_id = $alice_id and file <> ''" | grep -vxF -f <(echo "$files_before") | head -n 1)"
  [ -n "$file" ] || return 1
  curl -sf -o "$tmp/uploaded.zip" "$server/files/$file"
}
save_and_compare() {  # DRAFT_COPY
  files_before="$(sql "select file from sheets where creator_id = $alice_id and file <> ''")"
  [ -n "$files_before" ] || files_before="-"
  import -window root "$tmp/before-save-$(basename "$1" .zip).png"
  click 600 700
  xdotool key ctrl+s
  if ! wait_until 120 saved_archive; then
    grep -v '^This plugin' "$tmp/alice.out" | tail -n 20
    fail "nothing was uploaded"
    return
  fi
  entries_of "$1" > "$tmp/draft.entries"
  entries_of "$tmp/uploaded.zip" > "$tmp/uploaded.entries"
  grep -q linebuf "$tmp/draft.entries" || fail "the draft holds no ink"
  [ "$(grep -c '_[0-9]*\.json' "$tmp/draft.entries")" -ge 1 ] || fail "the draft holds no item"
  diff "$tmp/draft.entries" "$tmp/uploaded.entries" > /dev/null ||
    { diff "$tmp/draft.entries" "$tmp/uploaded.entries"; fail "the upload differs from the draft"; }
}

# ======================================================================================================
step "alice draws on a new sheet; its draft is written; the editor is killed"
open_editor
sleep 3
click 600 700
xdotool key ctrl+n
wait_until 60 has_window "^选择硫酸纸颜色\$" || fail "Ctrl+N opened no colour chooser"
chooser="$(window_of "^选择硫酸纸颜色\$")"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool mousemove --sync $((X + 145)) $((Y + 76)) click 1
wait_until 30 no_window "^选择硫酸纸颜色\$" || fail "the colour chooser stayed open"
sleep 1
click 18 112  # pen
drag 120 90 330 140
click 18 174  # rectangle
drag 400 200 600 320
new_draft() { compgen -G "$drafts/new-*.zip" > /dev/null; }
wait_until 30 new_draft || fail "no draft was written"
sleep 1
draft="$(compgen -G "$drafts/new-*.zip" | head -n 1)"
cp "$draft" "$tmp/draft1.zip"
editor="$(pgrep -P "$host_pid" -x sketra)"
kill -KILL "$editor"
wait_until 30 gone "$host_pid" || kill "$host_pid"

step "started again: the question, restore, save uploads exactly what was drawn"
open_editor
answer_yes "after the kill" restore1
sleep 1
save_and_compare "$tmp/draft1.zip"
wait_until 30 test ! -e "$draft" || fail "the saved sheet's draft stayed"

step "more drawing, the service stops, the host closes, the save fails: the draft keeps it"
click 18 112
drag 150 600 400 650
sleep 0.5
kill "$service_pid"
wait "$service_pid" 2> /dev/null
"$bin/ostrel-host" send close > /dev/null || fail "send close"
answer_yes "save on the host's close" save
# The failure box ("错误"): its only button, at the right of the bottom strip.
if wait_until 120 has_window "^错误\$"; then
  q="$(window_of "^错误\$")"
  eval "$(xdotool getwindowgeometry --shell "$q")"
  import -window root "$tmp/question-failed.png"
  xdotool mousemove --sync $((X + WIDTH - 12 - 35)) $((Y + HEIGHT - 19)) click 1
else
  fail "the failed save showed no error"
fi
wait_until 60 gone "$host_pid" || fail "the editor did not close after the failed save"
sheet_id="$(sql "select max(id) from sheets where creator_id = $alice_id and file <> ''")"
[ -f "$drafts/$sheet_id.zip" ] || fail "no draft of sheet $sheet_id after the failed save"
cp "$drafts/$sheet_id.zip" "$tmp/draft2.zip" 2> /dev/null

step "the service is back: the next start restores it and saving uploads it"
start_service "$port"
open_editor
answer_yes "after the failed save" restore2
sleep 1
save_and_compare "$tmp/draft2.zip"
wait_until 30 test ! -e "$drafts/$sheet_id.zip" || fail "the saved sheet's draft stayed"

"$bin/ostrel-host" send close > /dev/null
wait_until 60 gone "$host_pid" || fail "the editor did not close at the end"
if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "draft journey: all passed"
