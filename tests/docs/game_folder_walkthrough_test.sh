#!/usr/bin/env bash
# Runs the walk-through of docs/game-folder.md exactly as written: the sh blocks between
# its markers, in a new folder, with the build's program and tools on the PATH. The game it
# makes must show the golden picture, and the save file the dump the document shows.
# The picture is mostly Debian's freedink-data art, so the tree keeps its SHA-256 rather
# than the PNG: KOBU_UPDATE_GOLDEN=1 writes the sum anew, and the picture to look at is
# BUILD_DIR/walkthrough-test/game/hello.png.
#   game_folder_walkthrough_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source_dir="$2"
doc="$source_dir/docs/game-folder.md"
golden="$source_dir/tests/golden/walkthrough_hello.png.sha256"
picture=/usr/share/games/dink/dink/Tiles/Esplash.bmp
if [ ! -f "$picture" ]; then
  echo "walk-through: $picture is missing (Debian package freedink-data); skipped"
  exit 77
fi

fail() { echo "walk-through: $*" >&2; exit 1; }

work="$build/walkthrough-test"
rm -rf "$work"
mkdir -p "$work/game"
awk '/^<!-- walk-through:/ {on = 1} /^<!-- end of the walk-through/ {on = 0}
     on && /^```sh$/ {block = 1; next} block && /^```$/ {block = 0; next} block' "$doc" >"$work/walkthrough.sh"
[ "$(grep -c '^kobu' "$work/walkthrough.sh")" -eq 7 ] || fail "the walk-through's commands were not found in $doc"
# The dump the document shows: the first text block after the walk-through.
awk '/^<!-- end of the walk-through/ {after = 1} after && /^```text$/ {block = 1; next}
     block && /^```$/ {exit} block' "$doc" >"$work/dump.expected"

export PATH="$build/host:$build/tools/asm:$build/tools/img:$build/tools/arc:$build/tools/save:$PATH"
(cd "$work/game" && bash -euo pipefail "$work/walkthrough.sh" >"$work/walkthrough.log" 2>&1) ||
  fail "a command failed: $(tail -5 "$work/walkthrough.log")"

(cd "$work/game" && kobu-save dump appdata/Pellorin/HELLO/hello.sav) >"$work/dump.actual"
diff -u "$work/dump.expected" "$work/dump.actual" || fail "the save file is not what the document shows"

shot="$work/game/hello.png"
[ -s "$shot" ] || fail "no screenshot"
sum="$(sha256sum <"$shot" | cut -d' ' -f1)"
if [ "${KOBU_UPDATE_GOLDEN:-}" = 1 ]; then
  echo "$sum" >"$golden"
  echo "walk-through: wrote $golden; look at $shot"
fi
[ "$sum" = "$(cat "$golden")" ] || fail "$shot (SHA-256 $sum) is not the picture of $golden"
echo "walk-through: $(grep -c . "$work/walkthrough.sh") lines run, the picture and the save as documented"
