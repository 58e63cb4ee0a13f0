#!/usr/bin/env bash
# Installs the build into a prefix of its own and into a staging folder (DESTDIR), checks
# what lands there (programs, manual pages that render without warnings, a valid desktop
# entry naming the installed program and demo, its icon, valid AppStream metadata, no error
# log and nothing in the demo's save folder), then plays a copy of the installed demo
# headless with the installed kobu: its last picture must be the one the built program
# shows of a copy of the built demo. Neither the installed tree nor the built demo is
# played in place, so neither gains a log.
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

# The program's modules lie beside the libraries: the movie player, loaded when a game first
# plays a movie, the MIDI synthesizer, when it first plays MIDI music, eSpeak NG's voice,
# when it first reads text aloud, and the desktop platform, when it runs on the desktop.
for module in kobu-movie kobu-midi kobu-speech kobu-desktop; do
  [ -n "$(find "$prefix" -path "*/kobu/$module.so" -type f)" ] || fail "the module $module.so is not installed"
done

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

# Every installed program tells its version, and the tools' help names the installed
# documents (files that are there), not the source tree's.
version="$("$prefix/bin/kobu" --version)"
version="${version##* }"
docs="$prefix/share/doc/KobuStageShell"
for tool in kobu-asm kobu-dis kobu-img kobu-arc kobu-save; do
  said="$("$prefix/bin/$tool" --version)" || fail "$tool --version ended with $?"
  [ "$said" = "$tool (Kobu Stage Shell) $version" ] || fail "$tool --version says '$said'"
  help="$("$prefix/bin/$tool" --help)" || fail "$tool --help ended with $?"
  named="$(grep -o "$docs/[a-z-]*\.md" <<<"$help" || true)"
  [ -n "$named" ] || fail "$tool --help names no installed document: $help"
  for document in $named; do [ -f "$document" ] || fail "$tool --help names $document, which is not installed"; done
  if grep -q "docs/" <<<"${help//$docs/}"; then fail "$tool --help names documents of the source tree: $help"; fi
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
diff -r -x kobu_error.log "$build/games/demo" "$prefix/share/kobu/games/demo" >/dev/null ||
  fail "the installed demo differs from the built one"

# What a player's runs leave (the error log in a game's save folder, saves) is never shipped.
installed_demo="$prefix/share/kobu/games/demo"
nothing_played_in() {  # nothing_played_in TREE WHEN
  local left
  left="$(find "$1" \( -name '*.log' -o -path '*/save/*' \) -print)"
  [ -z "$left" ] || fail "$2, $1 holds what a run leaves: $left"
}
nothing_played_in "$prefix" "after the install"
[ -d "$installed_demo/save" ] || fail "the installed demo has no save folder"

run() {  # run KOBU GAME_DIR SCREENSHOT NAME: plays a copy of GAME_DIR
  cp -r "$2" "$work/$4-game"
  "$1" --headless --run-for 3000 --appdata "$work/$4/appdata" --config-dir "$work/$4/config" --screenshot "$3" \
    "$work/$4-game" 2>"$work/$4.log" || fail "$1 exited with $? ($(cat "$work/$4.log"))"
}
# (The built demo's save folder may hold the log of someone's run in place: it only must
# not change here.)
built_save="$(find "$build/games/demo/save" -printf '%p %s %T@\n')"
run "$prefix/bin/kobu" "$installed_demo" "$work/installed.png" installed
run "$build/host/kobu" "$build/games/demo" "$work/built.png" built
[ -s "$work/installed.png" ] || fail "the installed kobu wrote no screenshot"
cmp -s "$work/installed.png" "$work/built.png" || fail "the installed demo shows another picture than the built one"
[ -s "$work/installed-game/save/kobu_error.log" ] || fail "the played copy has no error log"
nothing_played_in "$prefix" "after playing"
[ "$(find "$build/games/demo/save" -printf '%p %s %T@\n')" = "$built_save" ] || fail "playing changed the built demo's save folder"
echo "install test: $(find "$prefix" -type f | wc -l) files installed and checked"
