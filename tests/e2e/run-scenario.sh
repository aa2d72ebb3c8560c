#!/usr/bin/env bash
# Runs one window scenario in a session bus of its own, which ends with it
# together with the accessibility daemons that GTK starts on that bus. The
# scenario starts its own Xvfb (it picks a free display itself, so parallel
# tests never race for one).
set -euo pipefail
unset NO_AT_BRIDGE GTK_A11Y DISPLAY WAYLAND_DISPLAY
exec dbus-run-session -- node "$@"
