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

source "$(dirname "$0")/../support/xvfb.sh"
command -v fc-list >/dev/null || fail "fc-list is not installed (Debian package fontconfig; scripts/setup.sh)"
fc-list :lang=ja family | grep -q 'Noto Sans CJK' ||
    fail "no Noto Sans CJK font for Japanese (Debian package fonts-noto-cjk; scripts/setup.sh)"

mkdir -p "$shots"
env QT_QPA_PLATFORM=xcb HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" \
    XDG_STATE_HOME="$dir/state" XDG_DATA_HOME="$dir/data" VELMORA_HALDEX="$component" \
    VELMORA_SCREENSHOT_DIR="$shots" timeout -k 5 240 "$probe"
rc=$?
[ $rc -eq 0 ] || fail "the probe ended with $rc; the windows' pictures are in $shots"
echo "PASS: every window's texts fit; pictures in $shots"
