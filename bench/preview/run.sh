#!/usr/bin/env bash
# From the preview timer firing to a 24-megapixel JPEG on screen in the main window, against
# libjpeg-turbo's `djpeg -bmp` decoding the same file, in one run (medians, milliseconds); then,
# sorting a queue of copies of it with Space, the next picture on screen with the rows next to
# the shown one decoded ahead and without (at its own size and fitted to the pane), and the
# ratio of the two.
#   bench/preview/run.sh [build folder] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rounds=${2:-7}
if ! command -v djpeg >/dev/null 2>&1; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libjpeg-turbo-progs >/dev/null
fi
cmake --build "$build" --target bench_preview bench_haldexload haldex -- --quiet
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The 6000 x 4000 JPEG of the load benchmark (made with Qt, kept in our folder).
VELMORA_HALDEX="$build/bin/libhaldex.so" QT_QPA_PLATFORM=offscreen \
  "$build/bench/haldexload/bench_haldexload" --runs 1 --keep "$work" >/dev/null
picture="$work/picture24mp.jpg"
djpeg_times=()
for _ in $(seq "$rounds"); do
  start=$(date +%s%N)
  djpeg -bmp "$picture" > /dev/null
  end=$(date +%s%N)
  djpeg_times+=($(( (end - start) / 1000000 )))
done
djpeg_ms=$(printf '%s\n' "${djpeg_times[@]}" | sort -n | sed -n "$(( (rounds + 1) / 2 ))p")
out=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} VELMORA_HALDEX="$build/bin/libhaldex.so" \
  "$build/bench/preview/bench_preview" "$picture" "$rounds" 2>/dev/null)
preview_ms=$(sed -n 's/^timer-to-screen //p' <<<"$out")
python3 -c "import sys; p=float(sys.argv[1]); d=float(sys.argv[2]); print(f'timer to screen {p:.0f} ms; djpeg -bmp {d:.0f} ms; ratio {p/d:.2f}x (goal <= 1.5x)')" "$preview_ms" "$djpeg_ms"
# Sorting a queue of such pictures: Space to the next one on screen, decoded ahead or not.
grep -v '^timer-to-screen ' <<<"$out"
