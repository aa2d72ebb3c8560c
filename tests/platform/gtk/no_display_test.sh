#!/usr/bin/env bash
# Without a display, start-up fails before the loop: status 101 and exactly
# one line on standard error.
#   no_display_test.sh <quillmere>
set -u
err=$(mktemp)
trap 'rm -f "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY "$1" 2>"$err"
status=$?
lines=$(wc -l <"$err")
cat "$err"
if [ "$status" -ne 101 ]; then echo "FAIL: status $status, expected 101"; exit 1; fi
if [ "$lines" -ne 1 ]; then echo "FAIL: $lines lines on stderr, expected 1"; exit 1; fi
echo "ok: status 101 with one line on stderr"
