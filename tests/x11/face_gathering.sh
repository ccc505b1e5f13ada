#!/usr/bin/env bash
# The Faces tool gathers faces with real X events: two left drags over separate bands of a
# flat grid, each coming in from beside its edge, leave both bands selected, a Ctrl drag over
# the first takes it away and leaves the second, a drag wholly beside the grid and a Ctrl or
# Shift click beside it keep the selection, only a plain click beside the grid clears it, and
# a drag the busy program hears as one long move gathers from the grid's edge on.
# Usage: face_gathering.sh TEVRIN DATA_FOLDER

source "$(dirname "$(realpath "$0")")/grid_session.sh" "$@"

# differs A B X Y: whether the pixels about (X, Y) differ between two shots by more than a
# redraw's rounding, in most of a 7 x 7 square.
differs() {
    local region="7x7+$(($3 - 3))+$(($4 - 3))" count shot
    for shot in "$1" "$2"; do convert "$XS_WORK/$shot.png" -crop "$region" +repage "$XS_WORK/$shot.spot.png"; done
    count=$(compare -metric AE -fuzz 3% "$XS_WORK/$1.spot.png" "$XS_WORK/$2.spot.png" null: 2>&1)
    [ "${count%%.*}" -gt 24 ]
}

xs_key_taken v ctrl+d || fail "V and Ctrl+D were not taken"
# The first import fits the brush to the grid: a few steps smaller keep each band apart.
for i in 1 2 3 4; do xs_key_taken bracketleft || fail "[ was not taken"; done
shot unselected
mx=$((gx + gw / 4)) top=$((gy + gh / 5)) bottom=$((gy + gh * 4 / 5)) middle=$((gy + gh / 2))

# drag Y [KEY]: a left drag at height Y from beside the grid's left edge to its middle, KEY
# held around it; waits for the handler the log names.
drag() {
    local y=$1 key=${2:-} handler=Draw from
    [ -n "$key" ] && handler="Draw inverse"
    from=$(xs_log_lines)
    xdotool mousemove $((gx - 30)) "$y"
    [ -n "$key" ] && xdotool keydown "$key"
    xdotool sleep 0.2 mousedown 1
    for i in 1 2 3 4 5 6 7 8; do xdotool mousemove $((gx - 30 + (gw / 2 + 30) * i / 8)) "$y"; sleep 0.05; done
    xdotool sleep 0.2 mouseup 1
    [ -n "$key" ] && xdotool keyup "$key"
    xs_wait_log "$from" "^Handler $handler \\(" 10 || fail "no \"$handler\" for the drag at $y"
}

drag "$top"
drag "$bottom"
shot both
differs unselected both "$mx" "$top" || fail "the second drag let the first band go"
differs unselected both "$mx" "$bottom" || fail "the second drag selected nothing"
differs unselected both "$mx" "$middle" && fail "the grid between the bands was selected"

drag "$top" ctrl
shot taken
differs unselected taken "$mx" "$top" && fail "the Ctrl drag left the first band selected"
differs unselected taken "$mx" "$bottom" || fail "the Ctrl drag took the second band too"

# A drag wholly beside the grid, down along its left edge as a sweep that slips past it: the
# selection stays.
from=$(xs_log_lines)
xdotool mousemove $((gx - 30)) "$gy" sleep 0.2 mousedown 1
for i in 1 2 3 4 5 6 7 8; do xdotool mousemove $((gx - 30)) $((gy + gh * i / 8)); sleep 0.05; done
xdotool sleep 0.2 mouseup 1
xs_wait_log "$from" '^Handler Draw \(' 10 || fail "no \"Draw\" for the drag beside the grid"
shot kept
differs unselected kept "$mx" "$bottom" || fail "a drag beside the grid let the selection go"

# A Ctrl+click (takes away) and a Shift+click (toggles) beside the grid have nothing there to
# change: the selection stays.
for held in "ctrl:Draw inverse" "shift:Temporary smooth"; do
    from=$(xs_log_lines)
    xdotool mousemove $((gx - 40)) "$middle" keydown "${held%%:*}" sleep 0.2 click 1 sleep 0.2 keyup "${held%%:*}"
    xs_wait_log "$from" "^Handler ${held#*:} \\(" 10 || fail "no \"${held#*:}\" for the ${held%%:*}+click beside the grid"
    shot "kept_${held%%:*}"
    differs unselected "kept_${held%%:*}" "$mx" "$bottom" || fail "a ${held%%:*}+click beside the grid let the selection go"
done

from=$(xs_log_lines)
xdotool mousemove $((gx - 40)) "$middle" sleep 0.2 click 1
xs_wait_log "$from" '^Handler Draw \(' 10 || fail "no \"Draw\" for the click beside the grid"
shot cleared
differs unselected cleared "$mx" "$bottom" && fail "a click beside the grid kept the selection"

# A quick drag while the program is busy reaches it as a press beside the grid and one move far
# onto it: the faces from the grid's edge on are gathered all the same.
from=$(xs_log_lines)
kill -STOP "$XS_PID"
xdotool mousemove $((gx - 30)) "$top" sleep 0.2 mousedown 1
for i in 1 2 3 4 5 6 7 8; do xdotool mousemove $((gx - 30 + (gw / 2 + 30) * i / 8)) "$top"; done
xdotool sleep 0.2 mouseup 1
kill -CONT "$XS_PID"
xs_wait_log "$from" '^Handler Draw \(' 10 || fail "no \"Draw\" for the drag heard late"
shot late
differs unselected late "$mx" "$top" || fail "a drag heard late passed over the faces between the edge and its end"

finish "drags gather faces, a Ctrl drag takes them away, a drag beside keeps them, a click beside clears them, a late drag gathers from the edge"
