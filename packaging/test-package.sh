#!/usr/bin/env bash
# Makes the Debian package from a configured, built tree, checks it with lintian (no errors), unpacks
# it into a scratch root with dpkg -x and plays the installed game headless from another folder: it
# must find its data beside itself, not in the source tree it was built from.
#   test-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/twistup-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  exit 1
}
deb=$(ls "$scratch"/out/twistup_*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Lintian's errors fail the test; its warnings are printed for whoever reads the log.
lintian --tag-display-limit 0 "$deb" | tee "$scratch/lintian.txt" || true
if grep -q '^E:' "$scratch/lintian.txt"; then
  echo "lintian reports errors" >&2
  exit 1
fi

dpkg-deb -f "$deb" Depends | tee "$scratch/depends.txt"
for need in libsdl2 libsdl2-ttf libepoxy libssl libegl1 libgles2 fonts-noto-core fonts-noto-color-emoji; do
  grep -q "$need" "$scratch/depends.txt" || { echo "Depends lacks $need" >&2; exit 1; }
done

root="$scratch/root"
dpkg -x "$deb" "$root"
# Section games: Debian keeps the executable in /usr/games.
exe="$root/usr/games/twistup"
[ -x "$exe" ] || { echo "no /usr/games/twistup in the package" >&2; exit 1; }
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
for size in 16 32 48 64 128 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/twistup.png" ] || { echo "no ${size}px icon" >&2; exit 1; }
done

mkdir -p "$scratch/elsewhere"
cd "$scratch/elsewhere"
TWISTUP_LOG=info "$exe" --headless --frames 180 --profile "$scratch/profile" 2>"$scratch/run.log" || {
  cat "$scratch/run.log"
  echo "the installed game did not run" >&2
  exit 1
}
cat "$scratch/run.log"
grep -q "Game data from $root/usr/share/twistup" "$scratch/run.log" || { echo "the installed game did not read its own data" >&2; exit 1; }
grep -q "Loaded [1-9][0-9]* snapshot levels" "$scratch/run.log" || { echo "the installed game loaded no level" >&2; exit 1; }
[ -s "$scratch/profile/preferences.json" ] || { echo "the installed game saved nothing" >&2; exit 1; }

# Through the automation commands, in an offscreen window: the first level is built and drawn.
printf '%s\n' '{"cmd":"advance","seconds":3}' '{"cmd":"state"}' "{\"cmd\":\"screenshot\",\"path\":\"$scratch/play.png\"}" \
  '{"cmd":"quit"}' | SDL_VIDEODRIVER=offscreen "$exe" --automation --profile "$scratch/window" >"$scratch/answers.jsonl" \
  2>"$scratch/window.log" || { cat "$scratch/window.log"; echo "the installed game did not run in a window" >&2; exit 1; }
grep -q '"levelCreated":true' "$scratch/answers.jsonl" || { echo "the installed game built no level" >&2; exit 1; }
[ "$(stat -c %s "$scratch/play.png" 2>/dev/null || echo 0)" -gt 10000 ] || { echo "the installed game drew nothing" >&2; exit 1; }
# A plain install under a prefix: bin/ and share/twistup/.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
if [ ! -x "$scratch/prefix/bin/twistup" ] || [ ! -s "$scratch/prefix/share/applications/com.taviro.twistup3d.desktop" ]; then
  echo "cmake --install left out the executable or the menu entry" >&2
  exit 1
fi
TWISTUP_LOG=info "$scratch/prefix/bin/twistup" --headless --frames 30 --profile "$scratch/plain" 2>"$scratch/plain.log" ||
  { cat "$scratch/plain.log"; exit 1; }
grep -q "Game data from $scratch/prefix/share/twistup" "$scratch/plain.log" ||
  { echo "the game installed under a prefix did not read its own data" >&2; exit 1; }

echo "the installed game played 180 frames headless and drew its first level, on its own data"
