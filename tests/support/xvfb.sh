# Sourced by the tests that need a real X server. Defines fail, makes a scratch folder $dir,
# starts Xvfb on a free display and exports DISPLAY; the server (and a window manager whose
# process id the test puts in $wm_pid) is ended and $dir removed on every way out.
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v Xvfb >/dev/null || fail "Xvfb is not installed (Debian package xvfb; scripts/setup.sh)"

dir=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Xvfb picks a free display number itself and writes it to the descriptor it is given. It must
# not reset when its last client leaves: a client connecting meanwhile (openbox after the xprop
# that waits for it, the probe after a check) would be refused.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$dir/display" ] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
export DISPLAY=":$(head -n1 "$dir/display")"
mkdir -p "$dir/home" "$dir/config" "$dir/state" "$dir/data"

# Starts openbox on the server, with a home of its own so no user configuration plays a part,
# and waits until it manages windows; fails when it cannot.
start_openbox() {
    command -v openbox >/dev/null || fail "openbox is not installed (Debian package openbox; scripts/setup.sh --tests)"
    command -v xprop >/dev/null || fail "xprop is not installed (Debian package x11-utils; scripts/setup.sh --tests)"
    HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        fail "openbox did not start: $(cat "$dir/openbox.log")"
}
