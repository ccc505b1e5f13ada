#!/usr/bin/env bash
# The brush page's Size and Strength sliders touched with real X input on balls of 0.002, 0.2
# and 20,000 units: the fitted default's handle stands well inside the groove, whose end is the
# ball's side for the size; a click on the groove right of the handle steps the value as the
# step keys do (by a tenth of it); a double-click on the handle leaves the value as it was
# (the page tells its sliders' values, ends, places and handles in the log under the "test"
# switch).
# Usage: brush_groove.sh TEVRIN
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/xsession.sh"
source "$(dirname "$(realpath "$0")")/ball.sh"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# slider NAME: the last "Brush page:" line's value, end, x, y, width, height and handle centre
# (from the slider's left) of that slider.
slider() {
    grep -E '^Brush page:' "$(xs_log_file)" | tail -1 |
        sed -nE "s/.* $1 ([^ ]+) of ([^ ]+) at ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+) handle ([0-9-]+);.*/\1 \2 \3 \4 \5 \6 \7/p"
}

xs_start || exit 1
for side in 0.002 0.2 20000; do
    write_ball "$XS_WORK/ball.obj" "$side"
    xs_launch "$program" "$XS_WORK/ball.obj" -test || { fail "$side: no main window"; continue; }
    xs_dismiss_welcome 5
    # The page shows the brush fitted to the ball: the Size slider ends at its side.
    fitted=
    for i in $(seq 200); do
        read -r _ end _ <<<"$(slider Size)"
        awk -v e="${end:-0}" -v s="$side" 'BEGIN { exit !(e > 0.99 * s && e < 1.01 * s) }' && { fitted=1; break; }
        sleep 0.1
    done
    [ -n "$fitted" ] || { fail "$side: the brush page never showed a brush fitted to the ball (Size ends at ${end:-?})"; xs_quit 30; continue; }
    for name in Size Strength; do
        read -r value end x y w h handle <<<"$(slider "$name")"
        [ -n "${handle:-}" ] || { fail "$side: no $name slider in the log"; continue; }
        [ "$handle" -gt $((w / 50)) ] && [ "$handle" -lt $((w - 6)) ] ||
            fail "$side: the $name handle stands at $handle of $w pixels, not well inside the groove"
        from=$(xs_log_lines)
        xdotool mousemove $((x + w - 3)) $((y + h / 2)) sleep 0.2 click 1
        xs_wait_log "$from" "^Brush page: .*$name " 10 || { fail "$side: the $name click told nothing"; continue; }
        xs_wait_step "$from"
        # The page may lay itself out again around a longer number: the slider's place is read anew.
        read -r after _ x y _ _ handle <<<"$(slider "$name")"
        awk -v a="$after" -v v="$value" -v e="$end" 'BEGIN { w = v * 1.1; if (w > e) w = e; exit !(a - w <= w * 0.001 && w - a <= w * 0.001) }' ||
            fail "$side: one click on the $name groove took $value to $after (the step keys take it to $(awk -v v="$value" 'BEGIN { print v * 1.1 }'))"
        # A double-click on the handle: the value stays, and the slider ends at it (Soft's size
        # and strength are lengths: the end is only the slider's).
        from=$(xs_log_lines)
        xdotool mousemove $((x + handle)) $((y + h / 2)) sleep 0.2 click --repeat 2 --delay 80 1
        xs_wait_log "$from" "^Brush page: .*$name " 10 || { fail "$side: the double-click on the $name handle told nothing"; continue; }
        xs_wait_step "$from"
        read -r twice end _ <<<"$(slider "$name")"
        awk -v a="$after" -v t="$twice" -v e="$end" 'BEGIN { exit !(t - a <= a * 1e-6 && a - t <= a * 1e-6 && e - t <= t * 1e-6 && t - e <= t * 1e-6) }' ||
            fail "$side: a double-click on the $name handle took $after to $twice, the slider's end to $end"
    done
    xs_quit 30 || fail "$side: the program did not end"
done
xs_finish "$failures" "a click on the Size and Strength grooves steps as the keys do, a double-click on the handle keeps the value, on meshes of 0.002, 0.2 and 20,000 units"
