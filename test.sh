#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. With CI=true every test is built and run
# once, under AddressSanitizer and UndefinedBehaviorSanitizer, and the GDSII reader is then fuzzed
# for 60 s. A compiler cache (ccache) is used when one is installed.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
extra=()
[ "${CI:-}" = true ] && extra=(clang libclang-rt-14-dev)
quillane_install_deps "${extra[@]}"

if [ -z "${QUILLANE_TESTDATA:-}" ] && [ -d ../shared/testdata ]; then
  QUILLANE_TESTDATA=$(cd ../shared/testdata && pwd)
fi
export QUILLANE_TESTDATA=${QUILLANE_TESTDATA:-}
export QT_QPA_PLATFORM=offscreen LC_ALL=C
jobs=$(nproc)

# The cache keeps paths inside the checkout relative to it and does not hash the build folder,
# so a clone in any other folder reuses what was compiled here.
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

phase() { echo "== $1 (${SECONDS} s)"; }

if [ "${CI:-}" != true ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  cmake --build build -j "$jobs"
  ctest --test-dir build --output-on-failure -j "$jobs"
  exit 0
fi

phase "building under the sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLANE_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
phase "every test under the sanitizers"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

phase "building the fuzz target"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLANE_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$jobs" --target quillane_fuzz_gds
phase "fuzzing the GDSII reader for 60 s"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/* "$corpus"/
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/quillane_fuzz_gds -max_total_time=60 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 "$corpus" 2>&1 | tail -n 20
phase "done"
