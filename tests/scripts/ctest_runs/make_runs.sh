#!/usr/bin/env bash
# Makes the saved CTest runs strict_checks_test.py classifies: for each case, a run of real
# CTest over small tests that end as the case's tests do, its JUnit report (report.xml) and
# its console output (console.log) kept in a folder of the case's name.
#     tests/scripts/ctest_runs/make_runs.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What a group's process prints when LeakSanitizer's tracer crashes at its exit, which then
# aborts it (abort_on_error=1): the tracer's words end its output.
tracer='echo "[  PASSED  ] 3 tests."
echo "Tracer caught signal 11: addr=0x0 pc=0x7f3a2c4e1b20 sp=0x7f3a1bffed10"
echo "==4242==LeakSanitizer has encountered a fatal error."
echo "==4242==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1"
echo "==4242==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)"
kill -ABRT $$'

# A test of each ending, by name: its shell script, then its properties.
declare -A script properties
script[Group.Tracer]="$tracer"
script[Group.Segfault]='echo "[ RUN      ] Group.Segfault"; kill -SEGV $$'
script[Group.Fatal]='echo "[ RUN      ] Group.Fatal"; echo "No scene to draw"; kill -ABRT $$'
script[Group.OutOfMemory]='echo "[ RUN      ] Group.OutOfMemory"; kill -KILL $$'
script[Script.Exit]='echo "the window never showed"; exit 1'
script[Group.Leak]='echo "==4243==ERROR: LeakSanitizer: detected memory leaks"; echo "SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s)."; exit 1'
# A child process met the tracer's crash, then the group ran out of time.
script[Group.Timeout]="echo 'Tracer caught signal 11: addr=0x0 pc=0x7f3a2c4e1b20 sp=0x7f3a1bffed10'; sleep 20"
properties[Group.Timeout]='TIMEOUT 2'
script[Group.Passes]='echo "[  PASSED  ] 1 test."'

# The case's name, then the tests its run holds.
cases=(
  "tracer-alone Group.Tracer Group.Passes"
  "tracer-and-signal Group.Tracer Group.Segfault"
  "tracer-and-notrun Group.Tracer Group.NotRun"
  "tracer-and-timeout Group.Tracer Group.Timeout"
  "tracer-and-abort Group.Tracer Group.Fatal"
  "tracer-and-killed Group.Tracer Group.OutOfMemory"
  "tracer-and-script Group.Tracer Script.Exit"
  "tracer-and-leak Group.Tracer Group.Leak"
)
for each in "${cases[@]}"; do
  read -r name tests <<<"$each"
  project="$work/$name"
  mkdir -p "$project"
  {
    echo "cmake_minimum_required(VERSION 3.20)"
    echo "project(runs NONE)"
    echo "enable_testing()"
    for test in $tests; do
      if [ "$test" = Group.NotRun ]; then
        echo "add_test(NAME $test COMMAND $project/missing_test_program)"
        continue
      fi
      printf '%s\n' "${script[$test]}" >"$project/$test.sh"
      echo "add_test(NAME $test COMMAND sh $project/$test.sh)"
      [ -z "${properties[$test]:-}" ] || echo "set_tests_properties($test PROPERTIES ${properties[$test]})"
    done
  } >"$project/CMakeLists.txt"
  cmake -S "$project" -B "$project/build" >/dev/null
  mkdir -p "$here/$name"
  ctest --test-dir "$project/build" --output-on-failure --output-junit "$here/$name/report.xml" \
    >"$here/$name/console.log" 2>&1 || true
done
