#!/usr/bin/env bash
# An unattended run asks no one: File > Exit with a modified scene ends the process without
# saving, and says so on standard error.
# Usage: unattended_exit.sh PROGRAM MESH
set -u
PROGRAM=$1
MESH=$2
source "$(dirname "$0")/xsession.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

xs_start || exit 1
mkdir "$XS_WORK/scene"
cp "$MESH" "$XS_WORK/scene/low.obj"
xs_launch "$PROGRAM" "$XS_WORK/scene/low.obj" -unattended || fail "no main window"
# A change: every face selected, then subdivided. On a loaded machine the first keys may
# come before the window takes them: each is waited for in the log, and pressed again.
key_acts() {  # KEY PATTERN SECONDS TRIES
    local from attempt
    for attempt in $(seq "$4"); do
        from=$(xs_log_lines)
        xs_key "$XS_MAIN" "$1"
        xs_wait_log "$from" "$2" "$3" 2>/dev/null && return 0
    done
    return 1
}
# Selecting every face again changes nothing: pressed often, it is taken as soon as it can be.
key_acts ctrl+a "^Select all faces" 3 40 || fail "Ctrl+A selected nothing"
key_acts shift+d "^Subdivide " 60 2 || fail "the subdivision never happened"
# The scene is modified once the subdivision is over: an Exit taken by the menus while it
# still runs would find nothing to keep.
subdivided=$(grep -n "^Subdivide " "$(xs_log_file)" | tail -1 | cut -d: -f1)
xs_wait_log "$((subdivided - 1))" "^done" 300 || fail "the subdivision did not end"
xs_wait_step "$((subdivided - 1))" || fail "the subdivision's step did not end"
xs_menu 0 -1   # Exit, the last entry of File
xs_wait_end 120 || { cat "$XS_WORK/program.log" >&2; fail "File > Exit left the unattended run running"; }
grep -q "Scene was modified" "$XS_WORK/program.log" && fail "the question was put to no one"
grep -q "not saved (unattended)" "$XS_WORK/program.log" || { cat "$XS_WORK/program.log" >&2; fail "standard error does not say the scene was not saved"; }
[ "$(ls "$XS_WORK/scene")" = low.obj ] || fail "files appeared beside the mesh: $(ls "$XS_WORK/scene")"
echo "unattended exit: ended without saving"
