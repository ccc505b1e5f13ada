#!/usr/bin/env bash
# A large bake from the Texture Baking window, stopped from its "Map extraction results" window
# as a person stops it: by Escape, then by the window manager's close (Alt+F4, what the close
# button sends). Each time the results window stays until the run has stopped, then goes; the
# bake says "Cancelled", no map is left in the folder, and the main window takes the next key.
# Usage: bake_cancel.sh TEVRIN MESH (a mesh with texture coordinates)
set -u
source "$(dirname "$0")/xsession.sh"
tevrin=$1 mesh=$2
failures=0
check() { if ! eval "$2"; then echo "FAILED: $1" >&2; failures=$((failures + 1)); fi; }

xs_start || exit 1
mkdir -p "$XS_WORK/maps"
cp "$mesh" "$XS_WORK/low.obj"
xs_launch "$tevrin" "$XS_WORK/low.obj" || exit 1
xs_dismiss_welcome
# Levels 1 and 2 to bake from: Ctrl+A, Shift+D twice.
# Each waits for the program's word that it ended: a key pressed while a subdivision still
# runs on a busy machine is not taken.
from=$(xs_log_lines); xs_key "$XS_MAIN" ctrl+a
xs_wait_log "$from" '^Select all faces' 30 || exit 1
for level in 1 2; do
    from=$(xs_log_lines); xs_key "$XS_MAIN" shift+d
    xs_wait_log "$from" '^done$' 300 || exit 1
    xs_wait_step "$from" || exit 1
done
xs_menu 6 2   # Utilities > Texture Baking Window
baking=$(xs_wait_window '^Texture Baking$' 30) || exit 1
xs_wait_active 'Texture Baking' 30 || exit 1
# Clicks at the controls' places in the window as it opens (420 x 640), then typed values.
eval "$(xdotool getwindowgeometry --shell "$baking")"
at() { xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1; sleep 0.3; }
field() { at "$1" "$2"; xdotool key ctrl+a; xdotool type "$3"; xdotool key Return; }
at 248 130; xdotool key Down Return; sleep 0.3   # High mesh: the object's own levels
field 248 272 "$XS_WORK/maps/"
field 265 478 8192
field 265 502 8192
xs_shot "$XS_WORK/settings.png"

for way in Escape alt+F4; do
    log_mark=$(xs_log_lines)
    at 138 600   # Start
    results=$(xs_wait_window '^Map extraction results$' 60) || { failures=$((failures + 1)); break; }
    # Stopped while it extracts: the log says when it began.
    xs_wait_log "$log_mark" '^	Extracting maps' 120 || { failures=$((failures + 1)); break; }
    xdotool windowactivate --sync "$results" 2>/dev/null || true
    xdotool key --clearmodifiers "$way"
    sleep 0.2
    check "$way: the results window stays while the run stops" '[ -n "$(xs_window "^Map extraction results$")" ] || grep -q "was cancelled" "$(xs_log_file)"'
    xs_wait_gone '^Map extraction results$' 60 || { echo "FAILED: $way: the results window never went" >&2; failures=$((failures + 1)); }
    box=$(xs_wait_window '^Cancelled$' 30)
    check "$way: the bake says Cancelled" '[ -n "$box" ]'
    check "$way: the log says the bake was cancelled" 'tail -n +"$log_mark" "$(xs_log_file)" | grep -q "Map extraction was cancelled"'
    check "$way: no map is left in the folder" '[ -z "$(ls -A "$XS_WORK/maps")" ]'
    xs_shot "$XS_WORK/cancelled-$way.png"
    [ -n "$box" ] && { xdotool windowactivate --sync "$box" 2>/dev/null; xdotool key Return; xs_wait_gone '^Cancelled$' 10; }
done

# The main window takes a key at once: Page Down steps to level 1.
xdotool windowactivate --sync "$baking" 2>/dev/null; xdotool key --clearmodifiers alt+F4
xs_wait_gone '^Texture Baking$' 10
mark=$(xs_log_lines)
xs_key "$XS_MAIN" Next
xs_wait_log "$mark" '^Level down on mesh' 10 || failures=$((failures + 1))
xs_quit 30 >/dev/null 2>&1 || true
xs_finish "$failures" "Escape and the window manager's close each stopped the bake; no map was left"
