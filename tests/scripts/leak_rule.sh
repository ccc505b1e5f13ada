#!/usr/bin/env bash
# Runs the leak probe under the suite's own sanitizer options and checks the leak rule:
#     leak_rule.sh PROBE own          a leak of ours fails the process and names our frame
#     leak_rule.sh PROBE glib-thread  glib's slice table of an ending thread fails nothing
set -u
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../scripts/sanitizers"
probe="$1" mode="$2"
output=$("$probe" "$mode" 2>&1)
status=$?
echo "$output"
case "$mode" in
  own)
    [ "$status" -ne 0 ] && grep -q "Direct leak of 64 byte" <<<"$output" && grep -q "LeakOwnBlock" <<<"$output" && exit 0
    echo "leak_rule.sh: a leak of the program's own did not fail its process (status $status)"
    exit 1 ;;
  *)
    [ "$status" -eq 0 ] && ! grep -q "LeakSanitizer" <<<"$output" && exit 0
    echo "leak_rule.sh: the probe's glib thread failed its process (status $status)"
    exit 1 ;;
esac
