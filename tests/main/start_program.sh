#!/usr/bin/env bash
# Starts quillmere.exe under Wine on a private X display and waits, by
# polling, for a top-level window titled "Quillmere": the editor's window
# where a WebView2 runtime exists, its message about the missing runtime
# where none does (Wine). The message is answered with Return; the program
# must then end with 101. The editor's window is closed; it must end with 0.
#
#   start_program.sh quillmere.exe      (run by CTest under xvfb-run)
set -euo pipefail
program=$1
export QUILLMERE_WINE_KEEP_DISPLAY=1
here=$(cd "$(dirname "$0")" && pwd)

"$here/../../scripts/wine-run.sh" "$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=""
for _ in $(seq 1 240); do
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid && status=0 || status=$?
    echo "quillmere.exe ended with $status before showing a window" >&2
    exit 1
  fi
  window=$(xdotool search --onlyvisible --name '^Quillmere$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
if [ -z "$window" ]; then
  echo "no window titled Quillmere within 120 s" >&2
  exit 1
fi
geometry=$(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' ' | tr '\n' ' ')
echo "window $window titled Quillmere:$geometry"

# Wine's own crash report would be a second window: none may appear.
if xdotool search --onlyvisible --name 'Program Error' >/dev/null 2>&1; then
  echo "Wine reports a crash of quillmere.exe" >&2
  exit 1
fi

width=$(xwininfo -id "$window" | sed -n 's/^ *Width: //p')
if [ "$width" -ge 1000 ]; then
  expected=0
  xdotool windowclose "$window" 2>/dev/null || xdotool key --window "$window" alt+F4
else
  # The message box: its one button takes Return.
  expected=101
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --window "$window" Return
fi
status=""
for _ in $(seq 1 120); do
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid && status=0 || status=$?
    break
  fi
  sleep 0.5
done
trap - EXIT
if [ "$status" != "$expected" ]; then
  echo "quillmere.exe ended with '${status}', expected $expected" >&2
  exit 1
fi
echo "quillmere.exe ended with $status"
