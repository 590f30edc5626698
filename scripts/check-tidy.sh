#!/usr/bin/env bash
# Runs clang-tidy 14 (the checks in .clang-tidy) over every C++ file of ours that the build
# compiles, in parallel over the cores; fails, printing the findings, on any. Generated files
# (moc, resources) and the build trees are left out.
#   scripts/check-tidy.sh [BUILD_DIR]    BUILD_DIR holds compile_commands.json (default build/)
#   TIDY_JOBS=N                          parallel runs (default: the number of cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
jobs=${TIDY_JOBS:-$(nproc)}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[[ -n "$tidy" ]] || { echo "check-tidy: clang-tidy is not installed (Debian package clang-tidy; scripts/setup.sh --tests)" >&2; exit 1; }
[[ -f "$build/compile_commands.json" ]] || { echo "check-tidy: no $build/compile_commands.json (configure the build first)" >&2; exit 1; }

folders='app|bench|cli|components|core|haldex|main|pcxplugin|platform|tests|tools'
# One file per line in CMake's compile_commands.json: "file": "/abs/path",
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
                     grep -E "^$root/($folders)/" | sort -u)
((${#files[@]})) || { echo "check-tidy: no sources of ours in $build/compile_commands.json" >&2; exit 1; }

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# Each file's findings go to a log of its own so that parallel runs do not mix their lines.
# sh -c gets: $0 the log folder, $1 clang-tidy, $2 the build, $3 the header filter, $4 the file.
printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 1 sh -c '
  log="$0/$(printf "%s" "$4" | tr / _).log"
  "$1" -p "$2" --quiet --header-filter="$3" "$4" >"$log" 2>&1 && rm -f "$log"
  exit 0' "$logs" "$tidy" "$build" "^$root/($folders)/"

failed=("$logs"/*.log)
if [[ -e "${failed[0]}" ]]; then
  # A header's finding shows in every file that includes it: print each finding once.
  cat "${failed[@]}" | grep -E '^/.*: (warning|error): ' | sort -u >&2 || cat "${failed[@]}" >&2
  echo "check-tidy: clang-tidy reported findings in ${#failed[@]} of ${#files[@]} files (above)" >&2
  exit 1
fi
echo "check-tidy: ${#files[@]} files clean"
