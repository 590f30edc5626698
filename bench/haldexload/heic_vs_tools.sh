#!/usr/bin/env bash
# Phone pictures through the image component against the tools people use on them, in one run:
#   1. the catalog of COUNT (100) HEIC pictures of 4032x3024 drawn by velmora-cli and by
#      ImageMagick's montage with the same geometry (5 per row, 120x120 boxes) on the same files;
#      then the same with 400x400 boxes, larger than the files' thumbnails, so both decode every
#      picture in full;
#   2. the preview of one such picture (bench_heicpreview) against heif-convert writing PNG.
# The pictures are made once (photograph-like JPEGs encoded by heif-enc with a 320-pixel
# thumbnail, as phones write them) and kept in $VELMORA_HEIC_CACHE (default
# /tmp/velmora-bench-heic-4032x3024); making 100 takes several minutes.
#   bench/haldexload/heic_vs_tools.sh [BUILD_DIR] [COUNT]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
count=${2:-100}
cache=${VELMORA_HEIC_CACHE:-/tmp/velmora-bench-heic-4032x3024}

missing=()
command -v montage >/dev/null || missing+=(imagemagick)
command -v heif-enc >/dev/null || missing+=(libheif-examples)
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
cmake --build "$build" --target velmora-cli haldex bench_output_pictures bench_heicpreview -- --quiet

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work
export VELMORA_HALDEX=$build/bin/libhaldex.so

# The pictures, made once: a file appears under its name only when it is complete.
mkdir -p "$cache/jpg" "$cache/heic"
if (($(find "$cache/heic" -name '*.heic' | wc -l) < count)); then
  echo "making $count HEIC pictures of 4032x3024 in $cache (slow, once)"
  "$build/bench/output/bench_output_pictures" "$cache/jpg" "$count" 4032 3024
  find "$cache/jpg" -name '*.jpg' | sort | head -n "$count" |
    xargs -P "$(( $(nproc) > 2 ? $(nproc) / 2 : 1 ))" -I{} sh -c '
      out="$1/heic/$(basename "$2" .jpg).heic"
      [ -f "$out" ] || { heif-enc -q 50 -t 320 -o "$out.part" "$2" >/dev/null && mv "$out.part" "$out"; }' _ "$cache" {}
fi
mapfile -t files < <(find "$cache/heic" -name '*.heic' | sort | head -n "$count")

# ImageMagick reads HEIC through its libheif delegate when it has one.
if ! montage -list format 2>/dev/null | grep -qE '^ *HEIC\*? +HEIC +r'; then
  echo "montage cannot read HEIC on this machine (no libheif delegate): no comparison" >&2
  exit 1
fi

# Runs a command under /usr/bin/time -v; prints "seconds kilobytes".
measure() {
  local log=$work/time.log
  /usr/bin/time -v "$@" >/dev/null 2>"$log" || { cat "$log" >&2; return 1; }
  local elapsed rss
  elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log" |
            awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  echo "$elapsed $rss"
}

for box in 120 400; do
  read -r ours_s ours_kb < <(measure "$build/bin/velmora-cli" catalog --box "${box}x${box}" \
                               "$work/velmora$box.bmp" "${files[@]}")
  # Each file is reduced as it is read ("[WxH]"), or montage would hold every full picture.
  read -r im_s im_kb < <(measure montage -label '%f' -geometry "${box}x${box}+4+4" -tile 5x \
                           "${files[@]/%/[${box}x${box}]}" "$work/montage$box.bmp")
  awk -v n="${#files[@]}" -v b="$box" -v os="$ours_s" -v ok="$ours_kb" -v ms="$im_s" \
      -v mk="$im_kb" 'BEGIN {
    note = b > 320 ? " (larger than the thumbnails: every picture decoded in full)" : ""
    printf "catalog of %d HEIC 4032x3024, 5 per row, %dx%d%s\n", n, b, b, note
    printf "  velmora-cli catalog: %7.2f s, peak %7.1f MB\n", os, ok / 1024
    printf "  montage:             %7.2f s, peak %7.1f MB\n", ms, mk / 1024
    printf "  time ratio velmora/montage: %.3f%s\n", os / ms, b == 120 ? " (goal <= 0.25)" : ""
  }'
done

"$build/bench/haldexload/bench_heicpreview" "${files[0]}"
