#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the viewer: ./run.sh [FILE.gds [FILE.tec]]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
quillane_install_deps
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLANE_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
exec build-release/app/quillane "$@"
