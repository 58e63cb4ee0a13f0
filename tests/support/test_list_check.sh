#!/usr/bin/env bash
# Checks the build's whole list of tests, as CTest will run them:
#   test_list_check.sh BUILD_DIR homes   every test runs with HOME and the XDG folders
#                                        (config, cache, data, state, runtime) in a home of its
#                                        own under BUILD_DIR/test-homes, none shared
#   test_list_check.sh BUILD_DIR names   every test's name is readable and the same on every
#                                        build: letters, digits and _ . / - only
set -euo pipefail
build="$1"
mode="$2"

listing="$(ctest --test-dir "$build" -N -V 2>&1)" || { echo "$listing" >&2; exit 1; }

# One line per test: "name<TAB>VAR=value..." with each variable's value as the test will
# see it (a modification's set: after the plain environment).
tests="$(awk '
  /^[0-9]+: Environment variables: *$/ { section = "env"; next }
  /^[0-9]+: Environment variable modifications: *$/ { section = "mod"; next }
  /^[0-9]+:  [A-Za-z_][A-Za-z0-9_]*=/ {
    line = $0; sub(/^[0-9]+:  /, "", line)
    var = line; sub(/=.*/, "", var)
    value = substr(line, length(var) + 2)
    if (section == "mod") {
      if (value ~ /^set:/) value = substr(value, 5); else { delete env[var]; next }
    }
    env[var] = value
    next
  }
  /^[0-9]+: / { section = ""; next }
  /^ *Test +#[0-9]+: / {
    name = $0; sub(/^ *Test +#[0-9]+: /, "", name)
    out = name
    for (v in env) out = out "\t" v "=" env[v]
    print out
    split("", env); section = ""
  }' <<<"$listing")"
[ -n "$tests" ] || { echo "test list check: ctest lists no tests in $build" >&2; exit 1; }

failures=0
fail() { echo "test list check: $*" >&2; failures=$((failures + 1)); }

case "$mode" in
  homes)
    root="$(cd "$build" && pwd)/test-homes/"
    declare -A owner=()
    while IFS=$'\t' read -r -a fields; do
      name="${fields[0]}"
      declare -A env=()
      for f in "${fields[@]:1}"; do env["${f%%=*}"]="${f#*=}"; done
      home="${env[HOME]:-}"
      if [[ "$home" != "$root"?* ]]; then fail "$name: HOME is '${home}', not a folder under $root"; unset env; continue; fi
      for var in XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR; do
        [[ "${env[$var]:-}" == "$home/"?* ]] || fail "$name: $var is '${env[$var]:-}', not inside its HOME $home"
      done
      [ -z "${owner[$home]:-}" ] || fail "$name: HOME $home is also ${owner[$home]}'s"
      owner["$home"]="$name"
      unset env
    done <<<"$tests" ;;
  names)
    while IFS=$'\t' read -r name _; do
      [[ "$name" =~ ^[A-Za-z0-9_./-]+$ ]] || fail "unreadable test name: ${name:0:160}"
    done <<<"$tests" ;;
  *) echo "test_list_check.sh BUILD_DIR homes|names" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "test list check: $failures problems" >&2; exit 1; }
echo "test list check: $mode: $(wc -l <<<"$tests") tests checked"
