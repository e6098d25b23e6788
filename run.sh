#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the viewer: ./run.sh [FILE.gds]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
quillane_install_deps
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLANE_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
if [ -x build-release/app/quillane ]; then
  exec build-release/app/quillane "$@"
fi
# Until the main window exists, reading the file is all there is to show.
[ $# -ge 1 ] || { echo "usage: ./run.sh FILE.gds" >&2; exit 2; }
exec build-release/bench/quillane_bench load "$1"
