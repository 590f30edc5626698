#!/bin/bash
# The main window under a real window manager (openbox on a virtual X server): a first start
# opens centred on the screen, and every later start opens exactly where and as large as the
# previous run left it, frame included; the stored size never creeps.
#   $1 geometry_probe   $2 the image component (libhaldex.so)
# Both servers are started here and ended on every way out. Nothing is skipped: without
# Xvfb or openbox the test fails and says why.
set -u
probe="$1"
component="$2"

source "$(dirname "$0")/../support/xvfb.sh"
start_openbox

# One start of the program with a settings store of its own; its report goes to $dir/run<n>.
run() {
    env QT_QPA_PLATFORM=xcb HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" \
        XDG_DATA_HOME="$dir/data" VELMORA_HALDEX="$component" \
        timeout -k 5 60 "$probe" >"$dir/run$1" 2>"$dir/run$1.err"
    local rc=$?
    [ $rc -eq 0 ] || fail "start $1 ended with $rc: $(cat "$dir/run$1" "$dir/run$1.err")"
}
field() { sed -n "s/^$2 //p" "$dir/run$1"; }

run 1
echo "start 1: $(tr '\n' ';' <"$dir/run1")"
[ "$(field 1 stored)" = none ] || fail "start 1 found stored geometry: $(field 1 stored)"
read -r fx fy fw fh <<<"$(field 1 frame)"
read -r ax ay aw ah <<<"$(field 1 available)"
[ -n "$fh" ] && [ -n "$ah" ] || fail "start 1 reported nothing usable"
# A first start is centred (to a pixel of rounding) on the available area.
cx=$((2 * fx + fw - 2 * ax - aw)); cy=$((2 * fy + fh - 2 * ay - ah))
[ "${cx#-}" -le 2 ] && [ "${cy#-}" -le 2 ] || fail "first start not centred: frame $fx $fy $fw $fh in $ax $ay $aw $ah"

previous="$fx $fy $fw $fh"
for n in 2 3 4; do
    run $n
    echo "start $n: $(tr '\n' ';' <"$dir/run$n")"
    [ "$(field $n stored)" = "$previous" ] ||
        fail "start $n: stored $(field $n stored), but the previous start's window was $previous"
    [ "$(field $n frame)" = "$previous" ] ||
        fail "start $n: the window's frame is $(field $n frame), stored was $previous"
done
echo "PASS: frame $previous at every start"
