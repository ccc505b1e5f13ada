#!/usr/bin/env bash
# The Camera page's Near and Far sliders touched with real X input on balls of 0.002 and
# 20,000 units, the page reached by two roads: Windows > Properties > Camera, then a click on
# the camera ("Perspective") in the Object List, which must show the same page. By each road
# each handle stands well inside its groove, and one click on the groove right or left of the
# handle moves the plane the way the click asks by at most a tenth of it, leaving the ball in
# view (the page tells its sliders' values, ends, places and handles, and whether the planes
# leave the scene out, in the log under the "test" switch; the Object List tells where its
# rows stand). By the Object List's road a near plane typed beyond the ball hides it and the
# page's Reset brings it back, and the planes it gives step modestly too. The moved planes
# make Exit ask.
# Usage: camera_groove.sh TEVRIN [SHOT_FOLDER]
set -uo pipefail
program=$(realpath "$1")
shots=${2:-}
source "$(dirname "$(realpath "$0")")/xsession.sh"
source "$(dirname "$(realpath "$0")")/ball.sh"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# page: the last "Camera page:" line, of a page shown whole (it places its Reset) when one has
# told: a docked page cut by its scroll area is clicked only while no other page has told.
page() {
    local whole
    whole=$(grep -E '^Camera page:.* Reset at ' "$(xs_log_file)" | tail -1)
    if [ -n "$whole" ]; then echo "$whole"; else grep -E '^Camera page:' "$(xs_log_file)" | tail -1; fi
}
# slider NAME: the last "Camera page:" line's value, end, x, y, width, height and handle centre
# (from the slider's left) of that slider.
slider() {
    page | sed -nE "s/.* $1 ([^ ]+) of ([^ ]+) at ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+) handle ([0-9-]+);.*/\1 \2 \3 \4 \5 \6 \7/p"
}
# place NAME: x, y, width and height of a widget as the last "Camera page:" line that places
# it tells them (a page placing only what shows whole: a docked one may not show its Reset).
place() {
    grep -E "^Camera page:.* $1 at " "$(xs_log_file)" | tail -1 |
        sed -nE "s/.* $1 at ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+);.*/\1 \2 \3 \4/p"
}
# row TYPE NAME: x, y, width and height of the Object List's row, as it last told them.
row() {
    grep -E "^Object List: $1 \"$2\" at " "$(xs_log_file)" | tail -1 |
        sed -nE 's/.* at ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+)$/\1 \2 \3 \4/p'
}

# grooves SIDE ROAD: one click either side of each plane's handle, each a modest step that
# keeps the ball in view.
grooves() {
    local side=$1 road=$2 name way value end x y w h handle from click_x after
    for name in Near Far; do
        for way in right left; do
            read -r value end x y w h handle <<<"$(slider "$name")"
            [ "$handle" -gt $((w / 50)) ] && [ "$handle" -lt $((w - 6)) ] ||
                fail "$side, $road: the $name handle stands at $handle of $w pixels (value $value of $end), not well inside the groove"
            page | grep -q 'the scene is shown$' || fail "$side, $road: the ball is out of view before the $name click"
            from=$(xs_log_lines)
            click_x=$((x + w - 3))
            [ "$way" = left ] && click_x=$((x + 2))
            xdotool mousemove "$click_x" $((y + h / 2)) sleep 0.2 click 1
            xs_wait_log "$from" "^Camera page: .*$name " 10 || { fail "$side, $road: the $name click ($way) told nothing"; continue; }
            xs_wait_step "$from"
            read -r after _ <<<"$(slider "$name")"
            awk -v a="$after" -v v="$value" -v way="$way" 'BEGIN {
                d = a - v; if (way == "left") d = -d
                exit !(d > 0 && d <= v * 0.1001) }' ||
                fail "$side, $road: one click $way of the $name handle took $value to $after, not a step of at most a tenth that way"
            page | grep -q 'the scene is shown$' || fail "$side, $road: one click $way of the $name handle took the ball out of view ($value to $after)"
        done
    done
}

xs_start || exit 1
for side in 0.002 20000; do
    write_ball "$XS_WORK/ball.obj" "$side"
    xs_launch "$program" "$XS_WORK/ball.obj" -test || { fail "$side: no main window"; continue; }
    xs_dismiss_welcome 5
    xs_wait_step 0
    xs_menu 7 -2 sub 1   # Windows > Properties > Camera
    for i in $(seq 100); do [ -n "$(slider Near)" ] && break; sleep 0.1; done
    [ -n "$(slider Near)" ] || { fail "$side: the Camera page never showed its plane sliders"; xs_quit 30; continue; }
    grooves "$side" "Windows menu"
    [ -n "$shots" ] && xs_shot "$shots/camera_groove_${side}_menu.png"

    # The Object List's road: a click on the camera's row shows the same page in the open window.
    xs_menu 7 4   # Windows > Object List
    for i in $(seq 100); do [ -n "$(row Camera Perspective)" ] && break; sleep 0.1; done
    if read -r rx ry rw rh <<<"$(row Camera Perspective)" && [ -n "$rx" ]; then
        from=$(xs_log_lines)
        xdotool mousemove $((rx + (rw < 80 ? rw / 2 : 40))) $((ry + rh / 2)) sleep 0.2 click 1
        if xs_wait_log "$from" '^Camera page: .*Near ' 10; then
            # The list, opened over the page's window, goes: the page's grooves are clicked next.
            list=$(xs_wait_window '^Object List$' 5 2>/dev/null) && xs_close_window "$list"
            xs_wait_gone '^Object List$' 10
            # The docks settle after the list goes; the page then tells where its sliders stand.
            xs_wait_step "$from"
            xdotool mousemove 640 500 sleep 0.3
            grooves "$side" "Object List"
            # A near plane typed beyond the ball hides it; Reset brings it back.
            read -r fx fy fw fh <<<"$(place NearField)"
            read -r bx by bw bh <<<"$(place Reset)"
            if [ -n "${fx:-}" ] && [ -n "${bx:-}" ]; then
                from=$(xs_log_lines)
                xdotool mousemove $((fx + fw / 2)) $((fy + fh / 2)) sleep 0.2 click --repeat 3 1 sleep 0.2
                xdotool key ctrl+a type "$(awk -v s="$side" 'BEGIN { printf "%g", s * 50 }')"
                xdotool key Return
                xs_wait_log "$from" '^Camera page: .*the scene is hidden$' 10 ||
                    fail "$side, Object List: a near plane of 50 sides did not hide the ball"
                [ -n "$shots" ] && xs_shot "$shots/camera_groove_${side}_hidden.png"
                from=$(xs_log_lines)
                xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) sleep 0.2 click 1
                xs_wait_log "$from" '^Camera page: .*the scene is shown$' 10 ||
                    fail "$side, Object List: Reset did not bring the hidden ball back"
                [ -n "$shots" ] && xs_shot "$shots/camera_groove_${side}_reset.png"
                # The planes Reset gave step modestly too (and leave the scene's planes moved),
                # once the window has fitted itself to the page again.
                xs_wait_step "$from"
                grooves "$side" "after Reset"
            else
                fail "$side, Object List: the page did not tell where its Near field and Reset stand"
            fi
        else
            fail "$side: a click on the camera in the Object List did not show the Camera page"
            [ -n "$shots" ] && xs_shot "$shots/camera_groove_${side}_list.png"
        fi
    else
        fail "$side: the Object List never told where the camera's row stands"
    fi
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
xs_finish "$failures" "by the Windows menu and by the Object List, a click on the Camera page's Near and Far grooves is a modest step either way and keeps the ball in view, and Reset brings a hidden ball back, on meshes of 0.002 and 20,000 units"
