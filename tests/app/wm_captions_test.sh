#!/bin/bash
# The windows' titles under a real window manager (openbox on a virtual X server): each title
# is exactly the caption the window was given, with nothing of the program's name added, and
# the toolbar chooser is wide enough for its whole title.
#   $1 caption_probe   $2 the image component (libhaldex.so)
# Both servers are started here and ended on every way out. Nothing is skipped: without
# Xvfb, openbox or xprop the test fails and says why.
set -u
probe="$1"
component="$2"

source "$(dirname "$0")/../support/xvfb.sh"
start_openbox

# The windows speak Japanese whatever the machine's locale: the captions compared are those.
# On a machine loaded to its last core (the sanitizer build on two cores) openbox can take
# longer than the probe waits to frame a window; a run that failed only on that waiting is run
# once more, while a wrong title fails at once.
for attempt in 1 2; do
    env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LANG=C.UTF-8 HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" \
        XDG_STATE_HOME="$dir/state" XDG_DATA_HOME="$dir/data" VELMORA_HALDEX="$component" \
        timeout -k 5 120 "$probe" >"$dir/out" 2>"$dir/err"
    rc=$?
    [ $rc -eq 0 ] && break
    grep '^FAIL ' "$dir/out" | grep -qv -e ': never framed by the window manager$' -e ': never exposed$' && break
    [ $attempt -eq 1 ] && { cat "$dir/out"; echo "(the window manager was slow: once more)"; }
done
cat "$dir/out"
[ $rc -eq 0 ] || fail "the probe ended with $rc: $(cat "$dir/err")"
[ "$(grep -c '^PASS ' "$dir/out")" -eq 4 ] || fail "not every window was checked"
echo "PASS: every title is its caption"
