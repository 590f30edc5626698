#!/usr/bin/env bash
# Checksum speed in one run:
#   1. bench_crc: CRC-32 and CRC-16 over a 1 GiB buffer, zlib's crc32() on the same buffer;
#   2. verifying 2,000 files of 100 KiB - 2 MiB (made here, in the page cache) against a CSV
#      list with `velmora-cli verify`, and against an equivalent SFV with `rhash -c`;
#   3. bench_verify: the same files read by the verification's reading pool alone (no process
#      start, no list), with one thread and with the default number, as aggregate GB/s.
# Prints the figures and the ratios (targets: at most 0.08 of rhash's time; at least 20 GB/s
# where the memory delivers it). Other work on the machine lowers the parallel figures most:
# the load average is printed with them.
#   bench/lists/verify_vs_rhash.sh [--files N] [--runs N]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELMORA_BUILD:-$root/build}
files=2000
runs=3
while (($#)); do
  case "$1" in
    --files) files=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--files N] [--runs N]" >&2; exit 2 ;;
  esac
done

missing=()
command -v rhash >/dev/null 2>&1 || missing+=(rhash)
dpkg-query -W -f='${db:Status-Abbrev}' zlib1g-dev 2>/dev/null | grep -q '^ii' || missing+=(zlib1g-dev)
if ((${#missing[@]})); then
  echo "installing ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  # zlib may have been missing when the build was configured.
  [[ -f "$build/build.ninja" ]] && cmake "$build" >/dev/null
fi
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_crc bench_verify velmora-cli -- --quiet

echo "== CRC routines over one 1 GiB buffer"
json=$(mktemp)
"$build/bench/lists/bench_crc" --benchmark_out="$json" --benchmark_out_format=json
python3 - "$json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["bytes_per_second"] / 1e9 for b in json.load(open(sys.argv[1]))["benchmarks"]
        if "bytes_per_second" in b}
def show(name, label):
    if name in runs:
        print(f"  {label:<44} {runs[name]:6.2f} GB/s")
show("BM_Crc32_Dispatched", "CRC-32, path chosen at run time")
show("BM_Crc32_Folding", "CRC-32, carry-less multiply folding")
show("BM_Crc32_Sliced", "CRC-32, slicing by 16 (portable)")
show("BM_Crc32_Zlib", "CRC-32, zlib crc32()")
show("BM_Crc16_Sliced", "CRC-16/MCRF4XX, slicing by 16")
show("BM_Crc16_Bytewise", "CRC-16/MCRF4XX, one table look-up per byte")
if "BM_Crc32_Zlib" in runs:
    print(f"  ratio CRC-32 ours / zlib: {runs['BM_Crc32_Dispatched'] / runs['BM_Crc32_Zlib']:.2f}x")
PY
rm -f "$json"

echo "== verifying $files files: velmora-cli verify (CSV) against rhash -c (SFV)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$files" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(20261214)
block = os.urandom(4 << 20)
for i in range(count):
    size = rng.randint(100 * 1024, 2 * 1024 * 1024)
    start = rng.randint(0, len(block) - size)
    with open(os.path.join(folder, f"picture{i:05d}.jpg"), "wb") as f:
        f.write(block[start:start + size])
PY
mkdir -m 700 "$work/runtime"
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
cli="$build/bin/velmora-cli"
(cd "$work" && "$cli" export-csv list.csv picture*.jpg)
# The same files and CRCs as an SFV: "name CRC" per line.
awk -F, '{ printf "%s %s\n", $1, $3 }' "$work/list.csv" > "$work/list.sfv"
du -sh --apparent-size "$work" | awk '{ print "  data: " $1 }'
cat "$work"/picture*.jpg > /dev/null  # into the page cache

best() {  # best wall time in seconds of $runs runs of a command
  local best=""
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" > /dev/null
    t1=$(date +%s.%N)
    best=$(python3 -c "t=$t1-$t0; b='$best'; print(t if not b or t < float(b) else b)")
  done
  echo "$best"
}
ours=$(cd "$work" && best "$cli" verify list.csv)
theirs=$(cd "$work" && best rhash -c list.sfv)
bytes=$(cat "$work"/picture*.jpg | wc -c)
python3 - "$ours" "$theirs" "$bytes" <<PY
import sys
ours, theirs, size = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
print(f"  velmora-cli verify list.csv: {ours:.3f} s ({size / ours / 1e9:.2f} GB/s, process start included)")
print(f"  rhash -c list.sfv:           {theirs:.3f} s ({size / theirs / 1e9:.2f} GB/s)")
print(f"  ratio (ours / rhash): {ours / theirs:.3f} of rhash's time ({theirs / ours:.1f}x faster; target 0.08)")
PY
echo "== the reading pool alone over the same files (best of 5)"
(cd "$work" && "$build/bench/lists/bench_verify" 1,0 picture*.jpg)
echo "  cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
