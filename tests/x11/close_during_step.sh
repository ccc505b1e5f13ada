#!/usr/bin/env bash
# A close of the main window while a subdivision runs, given as a person gives it (the window
# manager's close by Alt+F4 on a saved scene, Ctrl+Q on one never saved): the program neither
# asks in the middle of the command nor ends unasked. The close waits for the step; once it is
# over the Exit question comes; nothing is written before it is answered.
#  - saved: the grid saved with Ctrl+S, then Shift+D and the close during the step: the
#    question after the step, Cancel keeps the program and the file as saved; Ctrl+Q and Save
#    then write the new level and the program ends.
#  - never saved: a new start, Shift+D and Ctrl+Q during the step: the question after the
#    step; Save asks for a name and writes the file, and the program ends.
# A step too short to be hit (the close came after it) is answered Cancel and the grid is
# subdivided again, four times as large, up to a limit: a fast machine is hit at a deeper level.
# Usage: close_during_step.sh TEVRIN
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/xsession.sh"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
verdict() { xs_finish "$failures" "a close during a step asks once the step is over, and nothing is written before"; }

# A flat grid of 100 x 100 quads facing the start-up camera: its levels grow to 2.56 million faces.
write_grid() {
    awk 'BEGIN { n = 100
        for (j = 0; j <= n; j++) for (i = 0; i <= n; i++) printf "v %f %f 0\n", i * 2.0 / n - 1, j * 2.0 / n - 1
        for (j = 0; j < n; j++) for (i = 0; i < n; i++) {
            a = j * (n + 1) + i + 1
            printf "f %d %d %d %d\n", a, a + 1, a + n + 2, a + n + 1 } }' >"$1"
}

# log_since FROM: the program's log after line FROM.
log_since() { tail -n +"$(($1 + 1))" "$(xs_log_file)" 2>/dev/null; }
# line_of FROM PATTERN: the first line after FROM matching PATTERN (its number), or nothing.
line_of() { log_since "$1" | grep -n -m1 -E -- "$2" | cut -d: -f1; }

# wait_log_fast FROM PATTERN SECONDS: as xs_wait_log, polled often (the step is short).
wait_log_fast() {
    local i
    for i in $(seq $(($3 * 50))); do
        log_since "$1" | grep -Eq -- "$2" && return 0
        kill -0 "$XS_PID" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}

# file_window PATH: types PATH into the file window and presses Return.
file_window() {
    local id
    id=$(xs_wait_window '^Choose a file$' 30) || { fail "no file window"; return 1; }
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    sleep 0.5
    xdotool type --delay 30 "$1"
    xdotool key Return
    xs_wait_gone '^Choose a file$' 10 || fail "the file window stays"
}

# close_during_step HOW FILE: Shift+D, and HOW ("wm" Alt+F4, or "ctrl+q") as soon as the log
# says the step started; FILE (if any) must not change meanwhile. Tried again one level deeper
# while the close came after the step. Leaves the Exit question open, its window id in ASKED.
close_during_step() {
    local how=$1 file=${2:-} level from started asked id sum
    ASKED=
    sum=$( [ -n "$file" ] && md5sum <"$file")
    for level in 1 2 3 4; do
        from=$(xs_log_lines)
        xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT / 2))
        xs_key "$XS_MAIN" shift+d
        wait_log_fast "$from" '^Subdivide ' 30 || { fail "$how: Shift+D to level $level did not start"; return 1; }
        if [ "$how" = wm ]; then
            xdotool key --clearmodifiers alt+F4
        else
            xdotool key --clearmodifiers ctrl+q
        fi
        id=$(xs_wait_window '^Exit$' 300) || { fail "$how: no Exit question after the step to level $level"; return 1; }
        asked=$(xs_log_lines)
        if log_since "$from" | grep -q '^Close asked while a step runs'; then
            echo "$how: the close came during the step to level $level"
            # The order of the log: the step, the close kept, the step's end, then the question.
            local kept over
            started=$(line_of "$from" '^Subdivide ')
            kept=$(line_of "$from" '^Close asked while a step runs')
            over=$(line_of "$from" '^The step is over: the close asked meanwhile comes now')
            [ -n "$over" ] && [ "$started" -lt "$kept" ] && [ "$kept" -lt "$over" ] ||
                fail "$how: the log does not show the step, the close kept, then the step's end"
            [ "$asked" -ge "$((from + ${over:-0}))" ] || fail "$how: asked before the step was over"
            [ -z "$file" ] || [ "$(md5sum <"$file")" = "$sum" ] || fail "$how: $file was written before the answer"
            ASKED=$id
            return 0
        fi
        echo "$how: the step to level $level was over before the close came; one level deeper"
        xdotool windowactivate --sync "$id" 2>/dev/null || true
        xdotool key Escape
        xs_wait_gone '^Exit$' 10 || { fail "$how: the Exit question stays after Escape"; return 1; }
    done
    fail "$how: no subdivision lasted long enough for the close to come during it"
    return 1
}

# Each start makes its folders under the temporary folder the script was given.
outer_tmp=${TMPDIR:-/tmp}
xs_start || exit 1
write_grid "$XS_WORK/grid.obj"

# --- a saved scene: the window manager's close ---------------------------------------------
xs_launch "$program" "$XS_WORK/grid.obj" || exit 1
xs_dismiss Welcome 5
eval "$(xdotool getwindowgeometry --shell "$XS_MAIN")"
xs_key "$XS_MAIN" ctrl+s
file_window "$XS_WORK/scene.tev"
for i in $(seq 50); do [ -s "$XS_WORK/scene.tev" ] && break; sleep 0.2; done
[ -s "$XS_WORK/scene.tev" ] || { fail "Ctrl+S wrote no scene"; verdict; }
saved=$(md5sum <"$XS_WORK/scene.tev")
# The window manager's close needs the main window active: it is, after the file window.
if close_during_step wm "$XS_WORK/scene.tev"; then
    xdotool windowactivate --sync "$ASKED" 2>/dev/null || true
    xdotool key Escape
    xs_wait_gone '^Exit$' 10 || fail "wm: the Exit question stays after Escape"
    sleep 1
    kill -0 "$XS_PID" 2>/dev/null || fail "wm: the program ended after Cancel"
    [ "$(md5sum <"$XS_WORK/scene.tev")" = "$saved" ] || fail "wm: the scene was written though Cancel was answered"
    # Ctrl+Q now asks again (the new level is not saved); Save writes it and the program ends.
    xs_key "$XS_MAIN" ctrl+q
    id=$(xs_wait_window '^Exit$' 30) || fail "Ctrl+Q after the step did not ask"
    [ -n "$id" ] && { xdotool windowactivate --sync "$id" 2>/dev/null || true; xdotool key Return; }
    xs_wait_end 120 || fail "the program did not end after Save"
    [ "$(md5sum <"$XS_WORK/scene.tev")" != "$saved" ] || fail "Save at Exit wrote nothing new"
fi
# The first program's log stays for a failure's reader.
[ "$failures" = 0 ] || { echo "the saved case's log and shots are in $XS_WORK" >&2; XS_KEEP=1; }
xs_stop
XS_KEEP=

# --- a scene never saved: Ctrl+Q ---------------------------------------------------------
export TMPDIR=$outer_tmp
xs_start || exit 1
write_grid "$XS_WORK/grid.obj"
xs_launch "$program" "$XS_WORK/grid.obj" || exit 1
xs_dismiss Welcome 5
eval "$(xdotool getwindowgeometry --shell "$XS_MAIN")"
if close_during_step ctrl+q; then
    [ -e "$XS_WORK/new.tev" ] && fail "ctrl+q: a file was written before the answer"
    xdotool windowactivate --sync "$ASKED" 2>/dev/null || true
    xdotool key Return
    file_window "$XS_WORK/new.tev"
    xs_wait_end 120 || fail "ctrl+q: the program did not end after Save"
    [ -s "$XS_WORK/new.tev" ] || fail "ctrl+q: Save wrote no file"
fi
verdict
