#!/usr/bin/env bash
# Times pexlet's GetPicture (memory input) on 4000 x 3000 PCX files of the three layouts and,
# in the same run on the same files:
#   - Pillow opening and loading the file, in one Python process that is already running
#     (warm: the interpreter, the module and the heap are ready; median and best of 9);
#   - Pillow as a command (a fresh python3 that imports PIL, opens and loads the file);
#   - ImageMagick's convert decoding the file to BMP (a command, as ImageMagick is used).
# Prints each median time and pexlet's time as a fraction of each (targets: at most 1/4 of
# Pillow, at most 1/10 of ImageMagick), and the ratio of the best times against Pillow in the
# same process: on a machine busy with other work the medians of both sides carry the waits
# for a core, the best runs show the decoders themselves.
#   bench/pcx/run_bench.sh [build folder]      (default: build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}

python=/usr/bin/python3
missing=()
"$python" -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
command -v convert-im6.q16 >/dev/null 2>&1 || missing+=(imagemagick)
if ((${#missing[@]})); then
  echo "bench: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
convert=$(command -v convert-im6.q16)

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target pcx_bench -- --quiet
bench=$(find "$build/bench/pcx" -name pcx_bench -type f | head -n1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" write "$work"
"$bench" time "$work" 15 > "$work/pexlet.txt"

"$python" - "$work" "$convert" <<'PY'
import os, statistics, subprocess, sys, time
from PIL import Image

work, convert = sys.argv[1], sys.argv[2]
ours = {line.split()[0]: line.split()[1:] for line in open(f"{work}/pexlet.txt")}

def all_times(action, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return times

def median_time(action, runs):
    return statistics.median(all_times(action, runs))

def pillow(path):
    with Image.open(path) as im:
        im.load()

print(f"{'file':<12}{'pexlet s':>10}{'Pillow s':>10}{'Pil cmd s':>10}{'IM s':>10}"
      f"{'/Pillow':>9}{'/Pil cmd':>9}{'/IM':>8}{'best/best':>10}")
worst = [0.0, 0.0, 0.0, 0.0]
for name in ("pal16.pcx", "pal256.pcx", "rgb24.pcx"):
    path = f"{work}/{name}"
    t_ours, best_ours = float(ours[name][0]), float(ours[name][1])
    pil_times = all_times(lambda: pillow(path), 9)
    t_pil, best_pil = statistics.median(pil_times), min(pil_times)
    command = f"from PIL import Image\nwith Image.open({path!r}) as im: im.load()"
    t_cmd = median_time(lambda: subprocess.run([sys.executable, "-c", command], check=True), 3)
    t_im = median_time(lambda: subprocess.run([convert, path, f"{work}/out.bmp"], check=True), 3)
    ratios = [t_ours / t_pil, t_ours / t_cmd, t_ours / t_im, best_ours / best_pil]
    worst = [max(w, r) for w, r in zip(worst, ratios)]
    print(f"{name:<12}{t_ours:>10.4f}{t_pil:>10.4f}{t_cmd:>10.4f}{t_im:>10.4f}"
          f"{ratios[0]:>9.3f}{ratios[1]:>9.3f}{ratios[2]:>8.3f}{ratios[3]:>10.3f}")
print(f"worst: {worst[0]:.3f} of Pillow in-process (best runs: {worst[3]:.3f}; target 0.25), "
      f"{worst[1]:.3f} of Pillow as a command, {worst[2]:.3f} of ImageMagick (target 0.10)")
with open("/proc/loadavg") as f:
    print(f"cores: {os.cpu_count()}, load average: {' '.join(f.read().split()[:3])}")
PY
