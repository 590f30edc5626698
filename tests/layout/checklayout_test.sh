#!/usr/bin/env bash
# The layout check on small trees of its own: a clean tree passes, an include against the
# table fails and names the file, a cycle in the table fails.
#   checklayout_test.sh CHECKER TABLE
set -uo pipefail
checker=$1
table=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect <pass|fail> <pattern or ""> <name> <checker args...>
    local want=$1 pattern=$2 name=$3
    shift 3
    local out rc
    out=$("$checker" "$@" 2>&1)
    rc=$?
    if [[ $want == pass && $rc -ne 0 ]] || [[ $want == fail && $rc -eq 0 ]]; then
        echo "FAIL $name: exit $rc"; echo "$out"; failures=$((failures + 1)); return
    fi
    if [[ -n $pattern ]] && ! grep -q -- "$pattern" <<<"$out"; then
        echo "FAIL $name: no \"$pattern\" in:"; echo "$out"; failures=$((failures + 1)); return
    fi
    echo "ok   $name"
}

tree() {  # tree <dir> <file:include>...
    local dir=$work/$1
    shift
    for spec in "$@"; do
        mkdir -p "$dir/$(dirname "${spec%%:*}")"
        printf '#include "%s"\n' "${spec#*:}" >>"$dir/${spec%%:*}"
    done
    echo "$dir"
}

clean=$(tree clean main/a.cpp:core/commalist.h app/main.cpp:main/formmain.h cli/cli.cpp:tools/names/options.h \
             tests/app/t.cpp:app/startup.h pcxplugin/p.cpp:memblock.h)
expect pass "" "allowed includes pass" "$clean" "$table"

up=$(tree up core/x.cpp:core/y.h core/x.cpp:app/startup.h)
expect fail "core/x.cpp:2 includes app/startup.h" "a core file including app/ fails" "$up" "$table"

cliUse=$(tree cliuse tools/names/x.cpp:cli/clicommand.h)
expect fail "tools/names/ may not use cli/" "a tool including cli/ fails" "$cliUse" "$table"

testsUse=$(tree testsuse tests/main/t.cpp:app/startup.h)
expect fail "tests/ may not use app/" "a test outside tests/app including app/ fails" "$testsUse" "$table"

printf 'core: platform\nplatform: main\nmain: core\n' >"$work/cycle.txt"
expect fail "cycle" "a cycle in the table fails" "$clean" "$work/cycle.txt"

exit $((failures > 0))
