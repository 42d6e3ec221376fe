#!/usr/bin/env bash
# Runs scripts/check-layers over small trees built in a temporary folder. Each case adds one file to a
# tree that passes and says what the check must report about it (nothing: the tree still passes).
# Usage: check-layers-test.sh PATH/TO/check-layers
set -uo pipefail

check="$(realpath "${1:?usage: check-layers-test.sh PATH/TO/check-layers}")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

LAYERS=(platform host persistence records uikit cloud voice drawing sheets canvas editor app)

# Every layer includes its own header and every header it may: all layers below (drawing leaves out
# cloud) by full path, Qt Core and Gui headers, and Qt Widgets where widgets belong.
clean_tree() {
  local dir="$1" i j layer
  for ((i = 0; i < ${#LAYERS[@]}; i++)); do
    layer="${LAYERS[i]}"
    mkdir -p "$dir/src/$layer"
    printf '#pragma once\n\n#include <QString>\n#include <vector>\n' >"$dir/src/$layer/Unit.h"
    {
      printf '#include "%s/Unit.h"\n\n#include <QImage>\n#include <QGuiApplication>\n' "$layer"
      for ((j = 0; j < i; j++)); do
        [ "$layer" = drawing ] && [ "${LAYERS[j]}" = cloud ] && continue
        printf '#include "%s/Unit.h"  // below %s\n' "${LAYERS[j]}" "$layer"
      done
    } >"$dir/src/$layer/Unit.cpp"
  done
  mkdir -p "$dir/src/sheets/archive" "$dir/src/voice/ui" "$dir/src/canvas/view" "$dir/tools/sketra-cli"
  printf '#include "sheets/archive/TZipArchive.h"\n#include "records/Unit.h"\n' >"$dir/src/sheets/TSketraLayer.cpp"
  printf '#include <QWidget>\n#include <QtWidgets/QDialog>\n#include "voice/Unit.h"\n' >"$dir/src/voice/ui/TFrmMicSetting.h"
  printf '#include <QtWidgets>\n#include "canvas/Unit.h"\n#include "uikit/Unit.h"\n' >"$dir/src/canvas/view/TPaintBox32Ex.h"
  printf '#include <QAbstractScrollArea>\n#include <qwidget.h>\n' >"$dir/src/uikit/TXGScrollBar.h"
  printf '#include <QMainWindow>\n#include "canvas/view/TPaintBox32Ex.h"\n' >"$dir/src/editor/TMainForm.h"
  printf '#include <QApplication>\n#include "editor/TMainForm.h"\n' >"$dir/src/app/main.cpp"
  printf '#include "tools/sketra-cli/CliIo.h"\n#include "app/Unit.h"\n#include <QApplication>\n' \
    >"$dir/tools/sketra-cli/main.cpp"
  printf '#pragma once\n' >"$dir/tools/sketra-cli/CliIo.h"
}

# run_check DIR: the check's report in $out, its exit status in $rc.
run_check() {
  out="$(cd "$tmp" && "$check" "$1" 2>/dev/null)"
  rc=$?
}

clean="$tmp/clean"
clean_tree "$clean"
run_check "$clean"
[ "$rc" -eq 0 ] || fail "the clean tree: exit $rc, report:"$'\n'"$out"

# file | include line, written as line 3 of the file (<CR> stands for a carriage return) | the report
# the check must give, or nothing when the tree must still pass.
W='a Qt Widgets header; below canvas/view only uikit and voice/ui may use widgets'
cases=(
  'src/sheets/Bad.h|#include "canvas/T2DDrawPanel.h"|src/sheets/Bad.h:3: sheets may not include "canvas/T2DDrawPanel.h" (canvas is above sheets in the layer order)'
  'src/drawing/Bad.cpp|#include "cloud/TSketraCloud.h"|src/drawing/Bad.cpp:3: drawing may not include "cloud/TSketraCloud.h" (drawing never depends on cloud)'
  'src/records/Bad.h|#include "drawing/T2DLineItem.h"|src/records/Bad.h:3: records may not include "drawing/T2DLineItem.h" (drawing is above records in the layer order)'
  'src/cloud/Bad.h|#include "drawing/T2DLineItem.h"|src/cloud/Bad.h:3: cloud may not include "drawing/T2DLineItem.h" (drawing is above cloud in the layer order)'
  'src/uikit/Bad.cpp|#include "cloud/TSketraCloud.h"|src/uikit/Bad.cpp:3: uikit may not include "cloud/TSketraCloud.h" (cloud is above uikit in the layer order)'
  'src/platform/raster/Bad.h|#include "host/TConfigPath.h"|src/platform/raster/Bad.h:3: platform may not include "host/TConfigPath.h" (host is above platform in the layer order)'
  'src/voice/ui/Bad.h|#include "drawing/T2DAudioItem.h"|src/voice/ui/Bad.h:3: voice may not include "drawing/T2DAudioItem.h" (drawing is above voice in the layer order)'
  'src/canvas/view/Bad.h|#include "editor/TMainForm.h"|src/canvas/view/Bad.h:3: canvas may not include "editor/TMainForm.h" (editor is above canvas in the layer order)'
  'src/app/Bad.cpp|#include "tools/sketra-cli/CliIo.h"|src/app/Bad.cpp:3: app may not include "tools/sketra-cli/CliIo.h" (tools is above app in the layer order)'
  'src/sheets/Bad.h|#include "sheets/../canvas/T2DDrawPanel.h"|src/sheets/Bad.h:3: sheets may not include "sheets/../canvas/T2DDrawPanel.h" (canvas is above sheets in the layer order)'
  # Spelling of the directive.
  'src/sheets/Bad.h|  #  include   "canvas/T2DDrawPanel.h"   // the panel|src/sheets/Bad.h:3: sheets may not include "canvas/T2DDrawPanel.h" (canvas is above sheets in the layer order)'
  'src/sheets/Bad.h|#include "canvas/T2DDrawPanel.h"<CR>|src/sheets/Bad.h:3: sheets may not include "canvas/T2DDrawPanel.h" (canvas is above sheets in the layer order)'
  'src/sheets/Bad.h|#include<QWidget>/* the box */<CR>|src/sheets/Bad.h:3: sheets may not include <QWidget> ('"$W"')'
  'src/sheets/Bad.h|// #include "canvas/T2DDrawPanel.h"|'
  'src/sheets/Bad.h|/* #include "canvas/T2DDrawPanel.h" */|'
  # Widgets.
  'src/sheets/Bad.cpp|#include <QWidget>|src/sheets/Bad.cpp:3: sheets may not include <QWidget> ('"$W"')'
  'src/drawing/Bad.cpp|#include <QtWidgets/QDialog>|src/drawing/Bad.cpp:3: drawing may not include <QtWidgets/QDialog> ('"$W"')'
  'src/records/Bad.cpp|#include <QtWidgets>|src/records/Bad.cpp:3: records may not include <QtWidgets> ('"$W"')'
  'src/voice/Bad.h|#include <qmenu.h>|src/voice/Bad.h:3: voice may not include <qmenu.h> ('"$W"')'
  'src/platform/layers/Bad.h|#include <QApplication>|src/platform/layers/Bad.h:3: platform may not include <QApplication> ('"$W"')'
  'src/canvas/Bad.h|#include <QScrollBar>|src/canvas/Bad.h:3: canvas may not include <QScrollBar> ('"$W"')'
  'src/canvas/view/Ok.h|#include <QWidget>|'
  'src/uikit/Ok.h|#include <QDialog>|'
  'src/voice/ui/Ok.h|#include <QtWidgets/QDialog>|'
  'src/editor/Ok.h|#include <QMenu>|'
  'src/app/Ok.cpp|#include <QApplication>|'
  'src/sheets/Ok.h|#include <QGuiApplication>|'
  'src/sheets/Ok.h|#include <QPainter>|'
  # Tools are the top layer; files directly under src/ and includes of no layer are not checked.
  'tools/sketra-cli/Ok.cpp|#include "app/main.h"|'
  'tools/kit-gallery/Ok.cpp|#include <QWidget>|'
  'src/Stray.h|#include "canvas/T2DDrawPanel.h"|'
  'src/sheets/Ok.h|#include "ui_TFrmMicSetting.h"|'
  'src/sheets/Ok.h|#include "sheets/archive/TZipArchive.h"|'
  'src/sheets/Ok.h|#include <canvas/T2DDrawPanel.h>|'
)

n=0
for row in "${cases[@]}"; do
  IFS='|' read -r file include expect <<<"$row"
  n=$((n + 1))
  tree="$tmp/case$n"
  cp -r "$clean" "$tree"
  mkdir -p "$(dirname "$tree/$file")"
  printf '#pragma once\n\n%s\n#include <vector>\n' "${include//<CR>/$'\r'}" >"$tree/$file"
  run_check "$tree"
  if [ -z "$expect" ]; then
    [ "$rc" -eq 0 ] || fail "$file with '$include' should pass; exit $rc, report:"$'\n'"$out"
  else
    [ "$rc" -eq 1 ] || fail "$file with '$include' should fail with exit 1, got $rc"
    [ "$out" = "$expect" ] || fail "$file with '$include':"$'\n'"  expected: $expect"$'\n'"  reported: $out"
  fi
  rm -rf "$tree"
done

# Several wrong includes in several files (one with a byte-order mark and CRLF lines): every one is
# reported, in file and line order.
tree="$tmp/several"
cp -r "$clean" "$tree"
printf '#include "records/Unit.h"\n#include "sheets/Unit.h"\n\n#include <QLabel>\n' >"$tree/src/drawing/Two.cpp"
printf '\357\273\277#include "app/Unit.h"\r\n#include "editor/Unit.h"\r\n' >"$tree/src/canvas/One.cpp"
run_check "$tree"
expect='src/canvas/One.cpp:1: canvas may not include "app/Unit.h" (app is above canvas in the layer order)
src/canvas/One.cpp:2: canvas may not include "editor/Unit.h" (editor is above canvas in the layer order)
src/drawing/Two.cpp:2: drawing may not include "sheets/Unit.h" (sheets is above drawing in the layer order)
src/drawing/Two.cpp:4: drawing may not include <QLabel> ('"$W"')'
[ "$rc" -eq 1 ] && [ "$out" = "$expect" ] ||
  fail "several wrong includes: exit $rc,"$'\n'"  expected:"$'\n'"$expect"$'\n'"  reported:"$'\n'"$out"

# The widget headers come from the Qt include folder in use: names only QtWidgets holds are widgets,
# names QtGui holds too are not. Without Qt's headers a built-in list still knows the common ones.
qt="$tmp/qt"
mkdir -p "$qt/QtWidgets" "$qt/QtGui" "$qt/QtCore"
touch "$qt/QtWidgets/QFancyPicker" "$qt/QtWidgets/qaction.h" "$qt/QtGui/qaction.h" "$qt/QtGui/QImage"
qt_cases=(
  "$qt|<QFancyPicker>|1"
  "$qt|<qaction.h>|0"
  "$tmp/no-qt|<QWidget>|1"
  "$tmp/no-qt|<qwidget.h>|1"
  "$tmp/no-qt|<QApplication>|1"
  "$tmp/no-qt|<QImage>|0"
  "$tmp/no-qt|<QClipboard>|0"
)
for row in "${qt_cases[@]}"; do
  IFS='|' read -r qt_root header want <<<"$row"
  tree="$tmp/qt-case"
  cp -r "$clean" "$tree"
  printf '#include %s\n' "$header" >"$tree/src/sheets/Widget.h"
  out="$(SKETRA_QT_INCLUDE_DIR="$qt_root" "$check" "$tree" 2>/dev/null)"
  rc=$?
  [ "$rc" -eq "$want" ] || fail "$header in sheets with Qt headers at $qt_root: exit $rc, wanted $want; $out"
  rm -rf "$tree"
done

# Without an argument the check looks at the tree it belongs to; a folder without src/ is an error.
tree="$tmp/own"
cp -r "$clean" "$tree"
mkdir -p "$tree/scripts"
cp "$check" "$tree/scripts/check-layers"
printf '#include "app/Unit.h"\n' >"$tree/src/editor/Up.h"
out="$(cd "$tmp" && "$tree/scripts/check-layers" 2>/dev/null)"
rc=$?
[ "$rc" -eq 1 ] && [ "$out" = 'src/editor/Up.h:1: editor may not include "app/Unit.h" (app is above editor in the layer order)' ] ||
  fail "no argument: exit $rc, report: $out"
"$check" "$tmp/nowhere" >/dev/null 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "a root without src/: exit $rc, wanted 2"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "check-layers behaves as expected"
