#!/usr/bin/env bash
# The quit stress test catches a slowdown of every exit alike: with each exit of the program
# made as much longer as the process had lived (a library loaded beside it), two runs of it
# must fail, and by their median exit, not by a stall of one run.
# Usage: quit_stress_slowed.sh PROGRAM SLOW_EXIT_LIBRARY
set -u
out=$(QUIT_STRESS_PRELOAD=$2 bash "$(dirname "$0")/quit_stress.sh" "$1" 2 0 500 2>&1)
code=$?
echo "$out"
[ "$code" != 0 ] || { echo "FAIL: the quit stress test passed with every exit slowed" >&2; exit 1; }
echo "$out" | grep -q "every exit is slow" || { echo "FAIL: it failed, but not by its median exit" >&2; exit 1; }
echo "The quit stress test failed by its median exit, as it should."
