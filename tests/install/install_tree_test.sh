#!/usr/bin/env bash
# Installs the build into a prefix of its own and into a staging folder (DESTDIR), checks
# what lands there (programs, manual pages that render without warnings, a valid desktop
# entry naming the installed program and demo, its icon, valid AppStream metadata), then
# plays the installed demo headless with the installed kobu: its last picture must be the
# one the built program shows of the built demo.
#   install_tree_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$build/install-test"
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
app=org.kobustageshell.Kobu

fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

for program in kobu kobu-asm kobu-dis kobu-img kobu-arc kobu-save; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done
[ "$(ls "$prefix/bin" | wc -l)" -eq 6 ] || fail "bin/ holds more than the program and its tools: $(ls "$prefix/bin")"

# One manual page for each installed program, rendered by groff and by man without a warning.
for program in "$prefix"/bin/*; do
  page="$prefix/share/man/man1/$(basename "$program").1"
  [ -f "$page" ] || fail "no manual page for $(basename "$program")"
  warnings="$(groff -man -ww -z -Tutf8 "$page" 2>&1)"
  [ -z "$warnings" ] || fail "groff: $warnings"
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man: $warnings"
  man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "$page has no NAME section"
done

entry="$prefix/share/applications/$app.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
grep -qxF "Exec=\"$prefix/bin/kobu\" \"$prefix/share/kobu/games/demo\"" "$entry" || fail "the entry does not run the installed demo: $(grep ^Exec "$entry")"
grep -qxF "Icon=$app" "$entry" || fail "the entry names another icon"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli: $(cat "$work/appstream.log")"

# The icons are PNGs of 32 and 128 pixels (the width and height words of the IHDR chunk).
for size in 32 128; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
  [ "$(od -An -j16 -N8 -tu1 "$icon" | tr -s ' ' | sed 's/^ //')" = "0 0 0 $size 0 0 0 $size" ] || fail "$icon is not ${size}x${size}"
done

# A staged install puts the same tree under DESTDIR and still names the final prefix.
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/kobu >/dev/null
[ -x "$work/stage/opt/kobu/bin/kobu" ] || fail "DESTDIR install has no bin/kobu"
grep -qxF 'Exec="/opt/kobu/bin/kobu" "/opt/kobu/share/kobu/games/demo"' "$work/stage/opt/kobu/share/applications/$app.desktop" ||
  fail "the staged entry does not name /opt/kobu"
diff -r "$build/games/demo" "$prefix/share/kobu/games/demo" >/dev/null || fail "the installed demo differs from the built one"

run() {  # run KOBU GAME_DIR SCREENSHOT NAME
  "$1" --headless --run-for 3000 --appdata "$work/$4/appdata" --config-dir "$work/$4/config" --screenshot "$3" "$2" \
    2>"$work/$4.log" || fail "$1 exited with $? ($(cat "$work/$4.log"))"
}
run "$prefix/bin/kobu" "$prefix/share/kobu/games/demo" "$work/installed.png" installed
run "$build/host/kobu" "$build/games/demo" "$work/built.png" built
[ -s "$work/installed.png" ] || fail "the installed kobu wrote no screenshot"
cmp -s "$work/installed.png" "$work/built.png" || fail "the installed demo shows another picture than the built one"
echo "install test: $(find "$prefix" -type f | wc -l) files installed and checked"
