#!/usr/bin/env bash
# Makes docs/screenshot-main.png, the picture of the main window the README and the AppStream
# metadata show: Velmora (from build/) on a virtual X server with a window manager, sorting
# pictures this script draws into a scratch folder, with a few class folders registered and
# the first picture in the preview. Nothing of the user's settings is read or written.
#   scripts/screenshot.sh [OUT.png]
# Needs Xvfb, openbox, ImageMagick, xdotool and xwininfo (Debian packages xvfb, openbox,
# imagemagick, xdotool, x11-utils).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshot-main.png}")
velmora="$root/build/bin/velmora"
[ -x "$velmora" ] || "$root/scripts/setup.sh"
for tool in Xvfb openbox convert import xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (see the comment at the top)" >&2; exit 1; }
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-demo.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The pictures: landscapes of sky, sun and two hills with a little grain, drawn with a fixed
# seed so every run makes the same ones.
inbox="$dir/Pictures/inbox"
mkdir -p "$inbox" "$dir/Pictures/風景" "$dir/Pictures/夕焼け" "$dir/Pictures/海" "$dir/Pictures/夜景"
picture() { # name sky-top sky-bottom far-hill near-hill sun seed
    convert -seed "$7" -size 600x380 "gradient:$2-$3" \
        -fill "$5" -draw "ellipse 110,430 400,170 0,360" \
        -fill "$4" -draw "ellipse 440,400 360,135 0,360" \
        -fill "$6" -draw "circle 440,110 440,146" \
        -attenuate 0.25 +noise Gaussian -blur 0x0.6 -quality 88 "$inbox/$1"
}
picture "夕焼け_001.jpg" "#2a3a78" "#f08850" "#3a4a28" "#1a2410" "#ffd070" 11
picture "夕焼け_002.jpg" "#40306a" "#f8a060" "#485830" "#202a14" "#ffe090" 12
picture "海辺_2026-08-03.jpg" "#6aa8e8" "#d8ecfa" "#2a78b0" "#e8d8a8" "#fff6c0" 21
picture "海辺_2026-08-04.jpg" "#5898e0" "#cfe6fa" "#1f6aa8" "#e0d0a0" "#fff2b0" 22
picture "高原の朝.jpg" "#88c0f0" "#e8f4ff" "#4a9a48" "#2a6a30" "#fff8d0" 31
picture "IMG_2041.jpg" "#7ab4ec" "#e0f0fc" "#6aa858" "#3a7a34" "#fff4c0" 41
picture "IMG_2042.jpg" "#0a1030" "#283870" "#202830" "#101418" "#f0f0ff" 42
picture "IMG_2043.jpg" "#9ac8f0" "#f0f8ff" "#78b060" "#40783a" "#ffffff" 43
picture "夜景_駅前.jpg" "#050818" "#1a2050" "#303040" "#181820" "#e8e8f8" 51
picture "山並み (2).jpg" "#78b0e8" "#dcecfa" "#6a8a70" "#2a4a30" "#fff8d8" 61

# The settings: the registered classes and a window that fits the screen.
config="$dir/config/velmora"
mkdir -p "$config"
{
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora]\r\n'
    printf '"WindowX"=dword:%08x\r\n"WindowY"=dword:%08x\r\n' 30 40
    printf '"WindowWidth"=dword:%08x\r\n"WindowHeight"=dword:%08x\r\n' 1180 700
    printf '"VSplitter"=dword:%08x\r\n"HSplitter"=dword:%08x\r\n\r\n' 260 170
    printf '[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora\\DirList]\r\n\r\n'
    for class in 風景 夕焼け 海 夜景; do
        printf '[HKEY_CURRENT_USER\\Software\\Drosk\\Velmora\\DirList\\%s]\r\n@="%s"\r\n\r\n' \
            "$class" "$dir/Pictures/$class"
    done
} >"$config/registry.reg"

Xvfb -displayfd 3 -screen 0 1240x780x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || { echo "screenshot: Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"
HOME="$dir" XDG_CONFIG_HOME="$dir/wm" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
pids+=($!)
sleep 1

env QT_QPA_PLATFORM=xcb HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" \
    XDG_DATA_HOME="$dir/data" "$velmora" "$inbox" >"$dir/velmora.log" 2>&1 &
pids+=($!)
# The main window: the program's largest visible window (the splash comes and goes first,
# and a window may be made anew while the program starts: it must still be there 2 s later).
main_window() {
    local id width
    for id in $(xdotool search --onlyvisible --class Velmora 2>/dev/null); do
        width=$(xwininfo -id "$id" 2>/dev/null | awk '/^ *Width:/ { print $2 }')
        [ "${width:-0}" -gt 600 ] && echo "$id" && return
    done
}
window=""
for _ in $(seq 20); do
    sleep 1
    found=$(main_window)
    [ -n "$found" ] || continue
    sleep 2 # the list fills
    [ "$(main_window)" = "$found" ] && window=$found && break
done
[ -n "$window" ] || { echo "screenshot: the main window did not appear: $(cat "$dir/velmora.log")" >&2; exit 1; }
# The first picture focused, so the preview shows it.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print "wx=" $4 } /Absolute upper-left Y/ { print "wy=" $4 }')"
xdotool mousemove $((wx + 120)) $((wy + 120)) click 1
xdotool key Home
# A class chosen, as when sorting: the move button comes on.
xdotool mousemove $((wx + 40)) $((wy + 262)) click 1
sleep 2 # the preview's delay and the load
xdotool mousemove 1230 770
import -window "$window" -frame "$dir/shot.png"
mkdir -p "$(dirname "$out")"
convert "$dir/shot.png" -strip "$out"
echo "screenshot: $out ($(identify -format '%wx%h' "$out"))"
