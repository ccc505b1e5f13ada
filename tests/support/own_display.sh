#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own, so that test processes run side by
# side never share keyboard focus, the pointer or the window stack. The server picks a free
# display number itself (-displayfd), so two of these started at once never race for one, and
# never resets (a reset as one client leaves refuses the next for a moment).
# Listing the tests, or a machine without Xvfb, needs no server: the command runs as it is.
set -u
if [[ " $* " == *" --gtest_list_tests "* ]] || ! command -v Xvfb >/dev/null; then
  exec "$@"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/server.log" &
server=$!
# The server writes its display number once it accepts clients; it closes the pipe unread
# when it could not start.
if ! read -r -t 60 number <"$dir/display" || [[ -z $number ]]; then
  echo "own_display.sh: the virtual X server did not start:" >&2
  cat "$dir/server.log" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
