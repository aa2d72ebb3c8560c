#!/usr/bin/env bash
# Runs one GUI program in a session of its own: a private D-Bus session bus
# and a fresh Xvfb display, both gone when the program ends. GTK's first run
# without a session bus would otherwise start daemons that outlive it.
#
#   scripts/gui-session.sh COMMAND [ARG]...
#
# Exits with the command's status.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG]..." >&2
  exit 2
fi

# No portal and no accessibility bus: dialogs stay in-process and nothing
# is left running behind the test.
export GTK_USE_PORTAL=0
export NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY

# Drafts of unsaved work go to a state folder of this run's own, removed
# with it, never the user's.
state=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-state-XXXXXX")
export XDG_STATE_HOME=$state

# Xvfb picks a free display number itself and writes it once it accepts
# connections. (xvfb-run -a guesses a number first: two sessions starting
# together could take the same one, and one program found no display.)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$state/display" 2>"$state/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$state"' EXIT
number=
for _ in $(seq 1 600); do
  # A whole line: the number is written in full.
  if IFS= read -r number <"$state/display" && [[ $number =~ ^[0-9]+$ ]]; then break; fi
  number=
  if ! kill -0 "$xvfb" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$number" ]; then
  echo "$0: Xvfb did not start:" >&2
  cat "$state/xvfb.log" >&2
  exit 1
fi

DISPLAY=":$number" dbus-run-session -- "$@"
