#!/usr/bin/env bash
# Installs everything, builds Quillmere with its tests and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BUILD_TESTS=ON
cmake --build "$root/build"
cd "$root/build"
ctest --output-on-failure --timeout 900 -j2
