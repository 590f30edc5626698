#!/usr/bin/env bash
# Joining split parts listed in an extract log, in one run:
#   1. `velmora-cli join` on a log of LINES lines (series of 2 parts of 64 bytes each, made
#      here, in the page cache), for each size given;
#   2. `cat` of the same parts, in series order, into one file (through xargs): the floor of
#      reading and writing those bytes, without the per-series files, renames and deletions.
# Prints the figures, the ratio, and the time per line, which stays flat when the join grows
# linearly with the log.
#   bench/newsextractor/join_vs_cat.sh [build] [LINES...]      (default: 32000 200000)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(32000 200000)
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target velmora-cli -- --quiet
cli="$build/bin/velmora-cli"
[[ -x "$cli" ]] || cli=$(find "$build" -name velmora-cli -type f -perm -u+x | head -n1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

now() { date +%s.%N; }

# Parts p<series>_1 and p<series>_2 with the log naming them (lines in no particular order).
make_parts() {
  local dir=$1 lines=$2
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && awk -v n=$((lines / 2)) 'BEGIN {
      pad = sprintf("%064d", 0)
      for (s = 0; s < n; s++) {
        for (p = 1; p <= 2; p++) {
          f = "p" s "_" p; printf "%s", pad > f; close(f)
          printf "series %d [%d/2]\tposter\t%s\r\n", s, p, f > "extract.lst"
        }
      }
    }')
}

printf '%-8s %12s %12s %8s %14s\n' lines velmora-cli cat ratio "us per line"
for lines in "${sizes[@]}"; do
  make_parts "$work/join" "$lines"
  sync
  start=$(now)
  "$cli" join "$work/join/extract.lst" >/dev/null
  join_s=$(echo "$(now) - $start" | bc -l)
  left=$(find "$work/join" -name 'p*_2' | wc -l)
  [[ $left -eq 0 ]] || { echo "velmora-cli left $left parts unjoined" >&2; exit 1; }

  make_parts "$work/cat" "$lines"
  sync
  start=$(now)
  (cd "$work/cat" && awk -v n=$((lines / 2)) 'BEGIN { for (s = 0; s < n; s++) print "p" s "_1 p" s "_2" }' |
     xargs cat > joined.bin)
  cat_s=$(echo "$(now) - $start" | bc -l)
  printf '%-8s %11.2fs %11.2fs %8.1f %14.1f\n' "$lines" "$join_s" "$cat_s" \
    "$(echo "$join_s / $cat_s" | bc -l)" "$(echo "$join_s * 1000000 / $lines" | bc -l)"
done
