#!/usr/bin/env bash
# The Camera page's Near and Far sliders touched with real X input on balls of 0.002 and
# 20,000 units: each handle stands well inside its groove, and one click on the groove right
# or left of the handle moves the plane the way the click asks by at most a tenth of it,
# leaving the ball in view (the page tells its sliders' values, ends, places and handles, and
# whether the planes leave the scene out, in the log under the "test" switch). The moved planes
# make Exit ask.
# Usage: camera_groove.sh TEVRIN [SHOT_FOLDER]
set -uo pipefail
program=$(realpath "$1")
shots=${2:-}
source "$(dirname "$(realpath "$0")")/xsession.sh"
source "$(dirname "$(realpath "$0")")/ball.sh"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

page() { grep -E '^Camera page:' "$(xs_log_file)" | tail -1; }
# slider NAME: the last "Camera page:" line's value, end, x, y, width, height and handle centre
# (from the slider's left) of that slider.
slider() {
    page | sed -nE "s/.* $1 ([^ ]+) of ([^ ]+) at ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+) handle ([0-9-]+);.*/\1 \2 \3 \4 \5 \6 \7/p"
}

xs_start || exit 1
for side in 0.002 20000; do
    write_ball "$XS_WORK/ball.obj" "$side"
    xs_launch "$program" "$XS_WORK/ball.obj" -test || { fail "$side: no main window"; continue; }
    xs_dismiss_welcome 5
    sleep 1
    xs_menu 7 -2 sub 1   # Windows > Properties > Camera
    for i in $(seq 100); do [ -n "$(slider Near)" ] && break; sleep 0.1; done
    [ -n "$(slider Near)" ] || { fail "$side: the Camera page never showed its plane sliders"; xs_quit 30; continue; }
    for name in Near Far; do
        for way in right left; do
            read -r value end x y w h handle <<<"$(slider "$name")"
            [ "$handle" -gt $((w / 50)) ] && [ "$handle" -lt $((w - 6)) ] ||
                fail "$side: the $name handle stands at $handle of $w pixels (value $value of $end), not well inside the groove"
            page | grep -q 'the scene is shown$' || fail "$side: the ball is out of view before the $name click"
            from=$(xs_log_lines)
            click_x=$((x + w - 3))
            [ "$way" = left ] && click_x=$((x + 2))
            xdotool mousemove "$click_x" $((y + h / 2)) sleep 0.2 click 1
            xs_wait_log "$from" "^Camera page: .*$name " 10 || { fail "$side: the $name click ($way) told nothing"; continue; }
            sleep 0.3
            read -r after _ <<<"$(slider "$name")"
            awk -v a="$after" -v v="$value" -v way="$way" 'BEGIN {
                d = a - v; if (way == "left") d = -d
                exit !(d > 0 && d <= v * 0.1001) }' ||
                fail "$side: one click $way of the $name handle took $value to $after, not a step of at most a tenth that way"
            page | grep -q 'the scene is shown$' || fail "$side: one click $way of the $name handle took the ball out of view ($value to $after)"
        done
    done
    [ -n "$shots" ] && xs_shot "$shots/camera_groove_$side.png"
    # The planes are the scene's: Exit asks before they are lost, and "Don't save" ends it.
    xdotool windowactivate --sync "$XS_MAIN" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
    if id=$(xs_wait_window '^Exit$' 10 2>/dev/null); then
        xdotool windowactivate --sync "$id" 2>/dev/null || true
        xdotool key Tab space
    else
        fail "$side: Exit did not ask about the moved planes"
    fi
    xs_wait_end 30 || fail "$side: the program did not end"
done
xs_finish "$failures" "a click on the Camera page's Near and Far grooves is a modest step either way and keeps the ball in view, on meshes of 0.002 and 20,000 units"
