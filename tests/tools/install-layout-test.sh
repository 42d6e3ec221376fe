#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop user gets: the programs on
# PATH, the session library and the skin where the programs find them, the desktop entry and icon.
# Then the installed sketra-cli runs with nothing from the build tree and draws with the installed
# skin. Usage: install-layout-test.sh BUILD_DIR PROGRAM...
set -uo pipefail

build="$(realpath "${1:?usage: install-layout-test.sh BUILD_DIR PROGRAM...}")"
shift
programs=("$@")
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install (build the programs first)"
  exit 1
fi

private="$prefix/lib/sketra"
for p in "${programs[@]}"; do
  [ -L "$prefix/bin/$p" ] || fail "bin/$p is not a link"
  [ "$(readlink -f "$prefix/bin/$p")" = "$(readlink -f "$private/bin/$p")" ] || fail "bin/$p points elsewhere"
  [ -x "$private/bin/$p" ] || fail "lib/sketra/bin/$p is not an executable"
  # The session library comes from the prefix, never from the build tree.
  runpath="$(readelf -d "$private/bin/$p" | sed -n 's/.*\(RPATH\|RUNPATH\).*\[\(.*\)\]/\2/p')"
  [ "$runpath" = '$ORIGIN/../lib' ] || fail "$p has search path '$runpath'"
done
[ -f "$private/lib/libSignModule.so" ] || fail "lib/sketra/lib/libSignModule.so is missing"
for f in IM/Icons/FormIcon.png IM/Icons/Hint.png Common/Forms_White/Close.png 2DEditor/loading.png \
         2DEditor/Play.png "2DEditor/Cursor/画笔.cur"; do
  [ -f "$private/Skins/Default/$f" ] || fail "skin file $f is missing"
done
desktop="$prefix/share/applications/sketra.desktop"
[ -f "$desktop" ] || fail "the desktop entry is missing"
grep -qx 'Exec=sketra' "$desktop" || fail "the desktop entry does not start sketra"
grep -qx 'Icon=sketra' "$desktop" || fail "the desktop entry names no icon"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
for size in 48 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/sketra.png"
  [ -f "$icon" ] || { fail "no ${size}px icon"; continue; }
  head -c 24 "$icon" | od -An -tx1 | tr -d ' \n' | grep -q "^89504e470d0a1a0a" || fail "${size}px icon is no PNG"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/sketra.svg" ] || fail "no scalable icon"

# The installed tool runs from PATH, with no library path and not from the build folder, and finds
# its library: ldd resolves it inside the prefix.
cd "$tmp"
loaded="$(ldd "$private/bin/sketra-cli" | sed -n 's/.*libSignModule.so => \(.*\) (0x.*/\1/p')"
[ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$private/lib/libSignModule.so")" ] ||
  fail "sketra-cli does not load the installed libSignModule.so but '$loaded'"
env -u LD_LIBRARY_PATH PATH="$prefix/bin:/usr/bin:/bin" sketra-cli classes > classes.txt 2>&1 ||
  fail "the installed sketra-cli does not run: $(cat classes.txt)"
grep -qx TSketraConfigList classes.txt || fail "sketra-cli classes lists no TSketraConfigList"

# It draws a voice note with the skin's pictures: the same picture as the build's own tool, and a
# different one once the installed skin is gone (so it was the installed skin it used).
head -c $((506 * 32)) /dev/zero > 0.audio
echo '{"left":20,"top":20,"right":300,"bottom":300,"isminmode":false,"filename":"0.audio"}' > note.json
render() {
  QT_QPA_PLATFORM=offscreen "$1" render --size 200x100 --item "13:$tmp/note.json" --out "$2" > /dev/null 2>&1
}
render "$prefix/bin/sketra-cli" installed.png || fail "the installed sketra-cli cannot render"
render "$build/bin/sketra-cli" built.png || fail "the built sketra-cli cannot render"
cmp -s installed.png built.png || fail "the installed tool draws the note differently from the built one"
mv "$private/Skins" "$private/Skins.away"
render "$prefix/bin/sketra-cli" unskinned.png
cmp -s installed.png unskinned.png && fail "the drawing does not depend on the installed skin"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "install layout: ${programs[*]} in bin/, the library, the skin, the desktop entry and icons"
