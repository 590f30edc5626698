#!/usr/bin/env bash
# The preview end to end in the main window, on 24-megapixel JPEGs fitted to the pane, against
# libjpeg-turbo's `djpeg -scale 1/4` decoding the same picture, in one run (milliseconds):
# a picture not decoded ahead, from the preview's timer firing to it on screen; then sorting
# 100 pictures with Space, one key each, from the key to the next picture on screen with the
# rows around it decoded ahead (median and worst). See bench_preview.cpp.
#   bench/preview/run.sh [build folder] [cold rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rounds=${2:-15}
if ! command -v djpeg >/dev/null 2>&1 || ! command -v jpegtran >/dev/null 2>&1; then
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq libjpeg-turbo-progs >/dev/null
fi
cmake --build "$build" --target bench_preview bench_haldexload haldex -- --quiet
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The 6000 x 4000 JPEG of the load benchmark (made with Qt, kept in our folder).
VELMORA_HALDEX="$build/bin/libhaldex.so" QT_QPA_PLATFORM=offscreen \
  "$build/bench/haldexload/bench_haldexload" --runs 1 --keep "$work" >/dev/null 2>&1
picture="$work/picture24mp.jpg"
# 101 pictures (100 keys each bring the next one), cut losslessly two pixels narrower each, so
# that the size in the status panel tells which row's picture is on screen.
mkdir "$work/queue"
for i in $(seq 0 100); do
  jpegtran -crop "$((6000 - 2 * i))x4000+0+0" -copy all \
    -outfile "$work/queue/p$(printf '%03d' "$i").jpg" "$picture"
done
djpeg_times=()
for _ in $(seq "$rounds"); do
  start=$(date +%s%N)
  djpeg -scale 1/4 -outfile /dev/null "$picture"
  end=$(date +%s%N)
  djpeg_times+=("$(( (end - start) / 1000 ))")
done
djpeg_ms=$(printf '%s\n' "${djpeg_times[@]}" | sort -n |
  sed -n "$(( (rounds + 1) / 2 ))p" | awk '{ printf "%.1f", $1 / 1000 }')
out=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} VELMORA_HALDEX="$build/bin/libhaldex.so" \
  "$build/bench/preview/bench_preview" "$work/queue" "$rounds" 2>/dev/null)
read -r cold_median cold_worst < <(sed -n 's/^figure-cold //p' <<<"$out")
read -r sort_median sort_worst < <(sed -n 's/^figure-sorting //p' <<<"$out")
grep -v -e '^figure-' <<<"$out"
echo "djpeg -scale 1/4 (${rounds} runs, process start included): median ${djpeg_ms} ms"
python3 - "$cold_median" "$cold_worst" "$sort_median" "$sort_worst" "$djpeg_ms" <<'PY'
import sys
cm, cw, sm, sw, d = map(float, sys.argv[1:])
print(f"cold / djpeg -scale 1/4: median {cm / d:.2f}x, worst {cw / d:.2f}x "
      f"(goal: median <= 150 ms = {150 / d:.2f}x)")
print(f"sorting / djpeg -scale 1/4: median {sm / d:.2f}x, worst {sw / d:.2f}x "
      f"(goal: median <= 50 ms = {50 / d:.2f}x)")
PY
