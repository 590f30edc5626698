#!/bin/bash
# Every window on a virtual X server, drawn with the Japanese font the set-up installs: the
# probe opens each one at its initial size and checks that its texts fit.
#   $1 the probe (window_texts_probe)   $2 the image component (libhaldex.so)
#   $3 the folder the windows' pictures go to
# The server is started here and ended on every way out. Nothing is skipped: without Xvfb or
# the font the test fails and says why.
set -u
probe="$1"
component="$2"
shots="$3"

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v Xvfb >/dev/null || fail "Xvfb is not installed (Debian package xvfb; scripts/setup.sh)"
command -v fc-list >/dev/null || fail "fc-list is not installed (Debian package fontconfig; scripts/setup.sh)"
fc-list :lang=ja family | grep -q 'Noto Sans CJK' ||
    fail "no Noto Sans CJK font for Japanese (Debian package fonts-noto-cjk; scripts/setup.sh)"

dir=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Xvfb picks a free display number itself and writes it to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$dir/display" ] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"

mkdir -p "$dir/home" "$dir/config" "$dir/state" "$dir/data" "$shots"
env DISPLAY=":$(head -n1 "$dir/display")" QT_QPA_PLATFORM=xcb HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" \
    XDG_STATE_HOME="$dir/state" XDG_DATA_HOME="$dir/data" VELMORA_HALDEX="$component" \
    VELMORA_SCREENSHOT_DIR="$shots" timeout -k 5 240 "$probe"
rc=$?
[ $rc -eq 0 ] || fail "the probe ended with $rc; the windows' pictures are in $shots"
echo "PASS: every window's texts fit; pictures in $shots"
