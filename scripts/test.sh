#!/usr/bin/env bash
# Sets up, builds and runs every test (after checking that clang-format would change no C++ file,
# and, once the build is there, that clang-tidy finds nothing: .clang-tidy, scripts/check-tidy.sh):
#   1. the whole suite (logic and window tests, offscreen) in build/;
#   2. the logic and window tests again under AddressSanitizer + UndefinedBehaviorSanitizer in
#      build-asan/ (only the test programs and what they run are built there);
#   3. a short libFuzzer run of every parser and decoder in build-fuzz/ (clang).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh" --tests

echo "== format"
"$root/scripts/check-format.sh"

echo "== clang-tidy"
"$root/scripts/check-tidy.sh" "$root/build"

echo "== tests"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== logic and window tests under ASan + UBSan"
if [[ ! -f "$root/build-asan/build.ninja" ]]; then
  cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON \
        -DVELMORA_BENCH=OFF >/dev/null
fi
cmake --build "$root/build-asan" --target logic_tests gui_tests haldex -- --quiet
# A test that fails here runs once more: LeakSanitizer's own tracer now and then crashes at a
# loaded machine's process exit ("Tracer caught signal 11") after every check has passed. A
# real leak or sanitizer finding fails both runs.
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
  ctest --test-dir "$root/build-asan" -L 'logic|gui' --output-on-failure -j "$jobs" \
  --repeat until-pass:2

echo "== fuzzing"
if [[ ! -f "$root/build-fuzz/build.ninja" ]]; then
  CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF >/dev/null
fi
cmake --build "$root/build-fuzz" --target fuzz_targets -- --quiet
ctest --test-dir "$root/build-fuzz" -L fuzz --output-on-failure -j "$jobs"
