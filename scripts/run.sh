#!/usr/bin/env bash
# Installs everything, builds Quillmere and starts it. Without a display it
# starts the editor inside a virtual X server (Xvfb) and says so. Arguments
# go to the editor: ./scripts/run.sh notes.md
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# A configured build folder reconfigures itself when a build file changes.
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$root/build" --target quillmere
program="$root/build/quillmere"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Quillmere under Xvfb (a virtual X server)." >&2
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$program" "$@"
fi
exec "$program" "$@"
