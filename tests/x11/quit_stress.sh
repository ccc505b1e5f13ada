#!/usr/bin/env bash
# Starts the program (unattended, with the settings folder of an earlier start) and quits it
# with Ctrl+Q, a real key through the X server, at a random moment from the showing of its
# main window on (the program's own console line, read as it comes), many times, optionally
# with the processors loaded: every run must end soon after its window closes, soon measured
# by the runs themselves (a machine that is slow or busy is so for every run).
# The key goes to the window that has the focus, without activating the main window first,
# and again every poll until the program says its window closed: keys that came before the
# window took the focus change nothing, and the first one it takes may still come while the
# start handles its events before the event loop runs.
# A run that does not end within LIMIT seconds is named, with the stacks of its threads, and
# the script fails. A run whose exit took more than RATIO times the median exit of the runs
# (and more than FLOOR ms, so that short exits do not fail by noise) stalled: the script names
# every such run once all are made, and fails. A slowdown of every exit alike moves the median
# with it, so the median exit itself is held against the runs' start-up (from the process start
# to its window shown), which the same machine and load slow alike: a median exit longer than
# START_SHARE percent of the median start-up (and than FLOOR ms) fails. Exits take about a tenth
# of the start-up here (3.8 s against 35 s at a load of 30 on 8 processors).
# Prints each run's moments (from the process start) of the window shown, the first key and
# the close, and the runs, the load, the median and the longest exit.
# Every run it names is made and checked whole: the test's time limit leaves room for them all
# on a slow machine, rather than the script leaving some out.
# Usage: quit_stress.sh PROGRAM [RUNS] [LOAD] [LATEST]
#   LOAD: busy processes beside it (default 0); LATEST: the latest first key, in ms after the
#   window is shown (default 1500; each run's moment is drawn evenly from 0 to LATEST); 0 sends
#   keys from the start of the process on, so the first key the window can take reaches it.
#   QUIT_STRESS_PRELOAD: a library loaded beside the program in the timed runs (the check of
#   this test itself, quit_stress_slowed.sh).
set -u
PROGRAM=$1
RUNS=${2:-12}
LOAD=${3:-0}
LATEST=${4:-1500}
# Seconds from the window going away to the end of the process before it counts as hung and
# is killed: generous, a slow machine's exits are judged against each other below.
LIMIT=60
RATIO=5
FLOOR=2000
START_SHARE=50
source "$(dirname "$0")/xsession.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

LOADERS=()
stop_load() { local p; for p in "${LOADERS[@]}"; do kill "$p" 2>/dev/null; done; LOADERS=(); }

xs_start || exit 1
trap 'stop_load; xs_stop' EXIT
# The first start asks for the folders and writes the settings folder: answered here, before
# the runs are timed.
xs_launch "$PROGRAM" || fail "no main window at the first start"
xs_dismiss_welcome || fail "the welcome window stays"
xs_quit 30 || fail "the first start did not end on Alt+F4"

for _ in $(seq "$LOAD"); do
    ( while :; do :; done ) &
    LOADERS+=($!)
done

now_ms() { echo $(($(date +%s%N) / 1000000)); }

shown_yet() {  # "yes" once the program said it showed its main window
    grep -q '^Main window shown' "$XS_WORK/program.log" 2>/dev/null && echo yes
}

longest=0
made=0
exits=()
starts=()
for run in $(seq "$RUNS"); do
    made=$((made + 1))
    : >"$XS_WORK/program.log"
    LD_PRELOAD=${QUIT_STRESS_PRELOAD:-} "$PROGRAM" -unattended >>"$XS_WORK/program.log" 2>&1 &
    XS_PID=$!
    started=$(now_ms)
    delay=$((RANDOM % (LATEST + 1)))
    # Ctrl+Q from the delay after the program shows its main window on (with LATEST 0 from
    # the start of the process on), again every poll until the program says its window closed.
    limit=$((started + 180000))
    shown= first= keys=0
    while :; do
        kill -0 "$XS_PID" 2>/dev/null || break
        grep -q '^Main window closed' "$XS_WORK/program.log" && break
        [ "$(now_ms)" -lt "$limit" ] || break
        [ -z "$shown" ] && [ -n "$(shown_yet)" ] && shown=$(($(now_ms) - started))
        if [ "$LATEST" = 0 ] || { [ -n "$shown" ] && [ $(($(now_ms) - started - shown)) -ge "$delay" ]; }; then
            [ -z "$first" ] && first=$(($(now_ms) - started))
            xdotool key --clearmodifiers ctrl+q 2>/dev/null
            keys=$((keys + 1))
        fi
        sleep 0.01
    done
    gone=$(now_ms)
    grep -q '^Main window closed' "$XS_WORK/program.log" || {
        tail -5 "$XS_WORK/program.log" >&2
        fail "run $run: the main window did not close (shown: ${shown:-never}, $keys Ctrl+Q)"
    }
    ended=0
    for i in $(seq $((LIMIT * 50))); do
        kill -0 "$XS_PID" 2>/dev/null || { ended=1; break; }
        sleep 0.02
    done
    if [ "$ended" = 0 ]; then
        echo "run $run: window shown at ${shown:-?} ms, first Ctrl+Q at ${first} ms ($keys sent), closed at $((gone - started)) ms; the process still runs ${LIMIT}s later" >&2
        tail -5 "$XS_WORK/program.log" >&2
        gdb -p "$XS_PID" -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E '^(Thread|#)' >&2
        kill -9 "$XS_PID" 2>/dev/null
        wait "$XS_PID" 2>/dev/null
        XS_PID=
        fail "run $run did not end"
    fi
    wait "$XS_PID"
    code=$?
    took=$(($(now_ms) - gone))
    exits+=("$took")
    # A run closed before it said its window was shown counts its start-up up to the close.
    starts+=("${shown:-$((gone - started))}")
    [ "$took" -gt "$longest" ] && longest=$took
    [ "$code" = 0 ] || { tail -20 "$XS_WORK/program.log" >&2; fail "run $run ended with code $code"; }
    grep -q "Main window deleted. The end." "$XS_WORK/program.log" || fail "run $run ended without its shutdown"
    # Whether the close came while the start still ran, before its event loop.
    when=$(awk '/^Main window closed\./ { if (!c) c = NR } /entering the loop/ { l = NR }
                END { print (c && (!l || c < l)) ? "during the start" : "in the event loop" }' "$XS_WORK/program.log")
    echo "run $run: window shown at ${shown:-?} ms, first Ctrl+Q at ${first} ms ($keys sent), closed at $((gone - started)) ms $when, ended ${took} ms later"
done
XS_PID=
median_of() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }
median=$(printf '%s\n' "${exits[@]}" | median_of)
start_median=$(printf '%s\n' "${starts[@]}" | median_of)
allowed=$((${median:-0} * RATIO))
[ "$allowed" -lt "$FLOOR" ] && allowed=$FLOOR
median_allowed=$((${start_median:-0} * START_SHARE / 100))
[ "$median_allowed" -lt "$FLOOR" ] && median_allowed=$FLOOR
echo "quit stress: $made runs, first keys from 0 to ${LATEST} ms after the window was shown (0: from the start), load $LOAD busy processes on $(nproc) processors, median start-up ${start_median:-?} ms, median exit ${median} ms (allowed ${median_allowed} ms), longest exit ${longest} ms (allowed ${allowed} ms)"
[ "${median:-0}" -le "$median_allowed" ] ||
    fail "the median exit (${median} ms) took longer than ${START_SHARE}% of the median start-up (${start_median:-?} ms): every exit is slow"
stalled=0
for i in "${!exits[@]}"; do
    if [ "${exits[$i]}" -gt "$allowed" ]; then
        echo "run $((i + 1)): its exit took ${exits[$i]} ms, more than ${RATIO} times the median exit (${median} ms) of the runs" >&2
        stalled=$((stalled + 1))
    fi
done
[ "$stalled" = 0 ] || fail "$stalled of $made exits stalled"
