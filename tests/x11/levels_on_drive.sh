#!/usr/bin/env bash
# Levels moved to the hard drive (Mesh > Move Levels Data) as a person meets them, with real
# X events:
#  - a plane subdivided twice and stroked, its levels on the drive: after each PgDn, PgUp, H
#    and U the panels' figures, the status bar and the view already show what the key did
#    (each shot equals the one the same key gives with the levels in memory, and differs
#    from the one before it); Ctrl+S writes what was shown, and a second start shows it;
#  - a sphere whose level files the drive lost (removed from the program's Temp folder):
#    a cube beside it still takes a stroke, Save As names what will be lost in a box and
#    writes the rest, and a new start shows the cube with its stroke.
# Usage: levels_on_drive.sh TEVRIN [SHOT_FOLDER]
set -uo pipefail
program=$(realpath "$1")
shots=${2:-}
source "$(dirname "$(realpath "$0")")/xsession.sh"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
verdict() {
    xs_finish "$failures" "levels on the drive: each key shows its state, saves open as shown, a lost file costs only its object"
}

# menu_index NAME: the row of a shipped mesh in Create > Mesh, which lists the program's
# Meshes folder in the folder's own order.
menu_index() { ls -U "$(dirname "$program")/Meshes" | grep '\.obj$' | grep -nx "$1.obj" | cut -d: -f1 | awk '{ print $1 - 1 }'; }
# close_menus: Escape until no menu shows.
close_menus() {
    local try
    for try in 1 2 3; do
        [ "$(xs_popups)" -eq 0 ] && return 0
        xdotool key Escape
        xs_wait_popups 0 2 2>/dev/null && return 0
    done
}
# create NAME: Create > Mesh > NAME, tried again (the menus closed) when a menu never showed or
# its keys started no import; once the log says the import began, it runs to its end, however
# long.
create() {
    local from try
    for try in 1 2 3; do
        from=$(xs_log_lines)
        if xs_menu 2 0 sub "$(menu_index "$1")" && xs_wait_log "$from" "^Importing file .*/$1\.obj" 10 2>/dev/null; then
            xs_wait_log "$from" '^ Import completed' 600 && { idle; return 0; }
            break
        fi
        close_menus
    done
    fail "Create > Mesh > $1 imported nothing"
    verdict
}

# move_levels WHERE HOW: Mesh > Move Levels Data, OK; WHERE is "disk" or "RAM", as the log
# says; HOW "keys" (the menu opened by a click, its row reached by the arrow keys) or "mouse".
move_levels() {
    local from id try
    from=$(xs_log_lines)
    for try in 1 2 3; do
        if [ "$2" = keys ]; then
            xs_menu 3 5
        else
            xdotool windowactivate --sync "$XS_MAIN" 2>/dev/null || true
            xdotool mousemove --window "$XS_MAIN" "${XS_MENU_X[3]}" 10 click 1
            xs_wait_popups 1 && xdotool mousemove --window "$XS_MAIN" 200 $((33 + 20 * 5)) click 1
        fi
        id=$(xs_wait_window '^Move Levels Data$' 10 2>/dev/null) && break
        # A loaded machine may show the menu after the keys meant for it: closed, tried again.
        close_menus
    done
    # Without the levels moved, nothing after means anything.
    if [ -z "$id" ]; then
        fail "Move Levels Data ($2) asked nothing"
        verdict
    fi
    xs_key "$id" Return
    xs_wait_log "$from" "^Moving levels to $1 on mesh" 20 || fail "Move Levels Data ($2) moved no levels to $1"
    xdotool mousemove 700 1010
    idle
}

# idle: waits until the program has used no processor time, waited on no disk and logged
# nothing for a moment (the command and the redraws it asked for are over). A read-back from
# a slow drive blocks on the disk without using the processor, so the time alone would call
# the program idle in the middle of it. Nothing moves the pointer or sends a key meanwhile.
idle() {
    local i last now lines was state still=0
    last=$(xs_cpu_ticks)
    was=$(xs_log_lines)
    for i in $(seq 150); do
        sleep 0.2
        now=$(xs_cpu_ticks)
        lines=$(xs_log_lines)
        state=$(awk '{ print $3 }' "/proc/$XS_PID/stat" 2>/dev/null)
        if [ $((now - last)) -le 1 ] && [ "$lines" = "$was" ] && [ "$state" != D ]; then
            still=$((still + 1))
        else
            still=0
        fi
        [ "$still" -ge 3 ] && return 0
        last=$now was=$lines
    done
}

# act WHAT PATTERN KEY...: types the keys, waits for the log line PATTERN and for the
# program to rest.
act() {
    local what=$1 pattern=$2 from
    shift 2
    from=$(xs_log_lines)
    xs_key "$XS_MAIN" "$@"
    xs_wait_log "$from" "$pattern" 120 || fail "$what: no log line '$pattern'"
    xs_wait_step "$from" || fail "$what: its step did not end"
    idle
}

# shot NAME: the screen, and the parts of it a person reads: the first row of the object
# panel under the layers (the active object's level and faces shown), the same row of the
# Properties panel, the status bar's counts of faces shown and selected, and the view. The
# counts keep to the bar's right end, between the memory figure, which a long message pushes
# towards them, and the save indicator, whose bar grows with the time since the last save:
# both differ between two runs of the same keys.
# The figures are taken once two shots half a second apart agree: a panel refreshed by a
# queued event after the program went quiet is read as a person would read it, settled.
grab() {
    import -window root -display "$DISPLAY" "$XS_WORK/$1.png"
    convert "$XS_WORK/$1.png" \( -clone 0 -crop 300x24+935+552 +repage -write "$XS_WORK/$1.panel.png" \) \
        \( -clone 0 -crop 300x24+935+708 +repage -write "$XS_WORK/$1.properties.png" \) \
        \( -clone 0 -crop 265x20+960+1003 +repage -write "$XS_WORK/$1.status.png" \) \
        \( -clone 0 -crop 920x740+10+70 +repage -write "$XS_WORK/$1.view.png" \) null:
}
shot() {
    local try part
    grab "$1"
    for try in 1 2 3 4 5 6 7 8 9 10; do
        sleep 0.5
        grab settle
        same "$1" settle panel properties status && break
        for part in "" .panel .properties .status .view; do mv "$XS_WORK/settle$part.png" "$XS_WORK/$1$part.png"; done
    done
    [ -n "$shots" ] && cp "$XS_WORK/$1.png" "$shots/"
    return 0
}
# pixels A B PART [FUZZ]: how many pixels of PART (panel, properties, status, view) differ
# between two shots.
pixels() {
    compare -metric AE -fuzz "${4:-0}%" "$XS_WORK/$1.$3.png" "$XS_WORK/$2.$3.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1
}
# same A B PART...: the parts show the same text in both shots.
same() {
    local a=$1 b=$2 part
    shift 2
    for part in "$@"; do [ "$(pixels "$a" "$b" "$part")" = 0 ] || return 1; done
}
# differing A B: the parts holding figures that differ between two shots, with their pixels.
differing() {
    local part out=
    for part in panel properties status; do
        out+="$part $(pixels "$1" "$2" "$part") "
    done
    echo "pixels differing: ${out% }"
}
# A level read back from the drive may shade a few pixels otherwise.
same_view() { [ "$(pixels "$1" "$2" view 3)" -le 200 ]; }

# quit: Alt+F4; a modified scene's question is answered "Don't save".
quit() {
    local id
    xdotool windowactivate --sync "$XS_MAIN" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
    if id=$(xs_wait_window '^Exit$' 3 2>/dev/null); then
        xdotool windowactivate --sync "$id" 2>/dev/null || true
        xdotool key Tab space
    fi
    xs_wait_end 30
}

# stroke X Y DX DY: a stroke of the left button from (X, Y), eight steps of (DX, DY).
stroke() {
    local from i
    from=$(xs_log_lines)
    xdotool mousemove "$1" "$2" mousedown 1
    for i in $(seq 8); do xdotool mousemove_relative -- "$3" "$4"; sleep 0.05; done
    xdotool mouseup 1
    xs_wait_log "$from" '^Stroke: ' 20 || fail "a stroke at ($1, $2) did not start"
    # The pointer rests on the status bar, off the view: no brush outline in the shots.
    xdotool mousemove 700 1010
    idle
}

# save KEY FILE: Ctrl+S (a scene never saved asks for a name) or Save As by its keys, the
# file's name typed into the file window.
save() {
    local key=$1 file=$2 id
    xs_key "$XS_MAIN" "$key"
    id=$(xs_wait_window '^Choose a file$' 20) || { fail "$key opened no file window"; return 1; }
    xs_wait_active 'Choose a file' 20 || { fail "the file window never took the keys"; return 1; }
    xdotool type --delay 20 "$file"
    xdotool key Return
    xs_wait_gone '^Choose a file$' 10 || fail "the file window stays open"
}

xs_start || exit 1
temp=$XDG_DATA_HOME/Orvexa/Tevrin/Temp

# --- one session: the keys on the drive, then the same keys in memory ---------------------
xs_launch "$program" -test || exit 1
xs_dismiss Welcome 5
xdotool mousemove 700 1010
create Plane
act "Ctrl+A" '^Select all faces' ctrl+a
act "Shift+D" '^Mapping 256 faces upto level 1' shift+d
act "Shift+D" '^Mapping 1024 faces upto level 2' shift+d
act "Ctrl+D" '^Select none faces' ctrl+d
shot subdivided
stroke 420 480 12 0
move_levels disk keys
shot drive_2
# STEP: name, log line, keys. The rectangle (Faces tool, middle button then left) takes the
# left half of the plane, and H hides it.
steps=("1|Level down on mesh|Next" "0|Level down on mesh|Next" "1b|Level up on mesh|Prior"
       "hidden|^Handler Hide selected|h" "shown|^Handler Unhide all|u")
rectangle() {
    local from i
    from=$(xs_log_lines)
    xs_key "$XS_MAIN" v
    xs_wait_log "$from" '^Handler ' 20 || fail "v picked no tool"
    xs_wait_step "$from"
    from=$(xs_log_lines)
    xdotool mousemove 200 370 mousedown 2 sleep 0.2 mousedown 1 sleep 0.2
    for i in 1 2 3 4 5 6; do xdotool mousemove $((200 + 40 * i)) $((370 + 30 * i)); sleep 0.05; done
    xdotool sleep 0.2 mouseup 1 sleep 0.3 mouseup 2 mousemove 700 1010
    xs_wait_log "$from" '^Handler Rectangular select \(' 10 || fail "the rectangle selected nothing"
    idle
}
run_steps() {
    local phase=$1 step name pattern key
    for step in "${steps[@]}"; do
        IFS='|' read -r name pattern key <<<"$step"
        [ "$name" = hidden ] && rectangle
        act "$phase: $key" "$pattern" "$key"
        shot "${phase}_$name"
    done
}
run_steps drive
[ -n "$(ls "$temp"/tmp*.tmp 2>/dev/null)" ] || fail "no level files in $temp with the levels on the drive"
# What was shown last goes to a file.
save ctrl+s "$XS_WORK/plane.tev"
idle
[ -s "$XS_WORK/plane.tev" ] || fail "Ctrl+S wrote no plane.tev"

# The same keys with the levels in memory, from the same state (level 2, nothing selected).
act "Ctrl+D" '^Select none faces' ctrl+d
act "PgUp" 'Level up on mesh' Prior
move_levels RAM mouse
shot memory_2
run_steps memory
previous=2
for step in "${steps[@]}"; do
    name=${step%%|*}
    same "memory_$previous" "memory_$name" panel status &&
        fail "in memory the figures after '$name' are those of the step before"
    same "drive_$name" "memory_$name" panel properties status ||
        fail "on the drive the figures after '$name' are not those the step shows in memory ($(differing "drive_$name" "memory_$name"))"
    same_view "drive_$name" "memory_$name" ||
        fail "on the drive the view after '$name' is not what the step shows in memory ($(pixels "drive_$name" "memory_$name" view 3) pixels)"
    previous=$name
done
same drive_2 memory_2 panel properties status || fail "the figures after Move Levels Data differ from those in memory"
quit || fail "the first start did not end"

# A second start shows what was saved as it was shown before the save.
xs_launch "$program" "$XS_WORK/plane.tev" -test || fail "no second start on plane.tev"
xdotool mousemove 700 1010
idle
shot reopened
same reopened drive_shown panel status || fail "the saved plane opens with other figures than were shown at the save ($(differing reopened drive_shown))"
same_view reopened drive_shown || fail "the saved plane opens looking other than at the save ($(pixels reopened drive_shown view 3) pixels)"
quit || fail "the second start did not end"

# --- a lost level file ----------------------------------------------------------------------
xs_launch "$program" -test || exit 1
xdotool mousemove 700 1010
create Sphere
act "Ctrl+A" '^Select all faces' ctrl+a
act "Shift+D" '^Mapping 384 faces upto level 1' shift+d
act "Ctrl+D" '^Select none faces' ctrl+d
move_levels disk keys
# The sphere is the only object yet: every level file in the Temp folder is its own.
sphere_files=$(cd "$temp" && ls tmp*.tmp 2>/dev/null)
[ -n "$sphere_files" ] || fail "the sphere's levels on the drive have no files in $temp"
create Cube
shot cube
# Strokes that end on the cube's lower front corners (its six faces move by their corners).
stroke 612 715 8 2
shot cube_stroked
[ "$(pixels cube cube_stroked view 3)" -gt 100 ] || fail "the first stroke on the cube changed nothing"
# The drive loses the sphere's level files, as a temp cleaner would.
for f in $sphere_files; do rm -f "$temp/$f"; done
stroke 316 715 -8 2
shot cube_lost
[ "$(pixels cube_stroked cube_lost view 3)" -gt 100 ] || fail "a stroke on the cube after the sphere's files were lost changed nothing"
# Save As: a box says what is lost; "Save without them" writes the rest.
from=$(xs_log_lines)
save ctrl+shift+s "$XS_WORK/cube.tev"
id=$(xs_wait_window '^Save$' 20) || fail "Save As said nothing of the sphere's lost levels"
if [ -n "$id" ]; then
    shot lost_box
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    xdotool key shift+Tab space
    xs_wait_gone '^Save$' 10 || fail "the box stays"
fi
xs_wait_log "$from" "^Saving .*cube\.tev without mesh" 10 || fail "Save As did not write the rest without the sphere"
idle
[ -s "$XS_WORK/cube.tev" ] || fail "Save As wrote no cube.tev"
quit || fail "the third start did not end"

xs_launch "$program" "$XS_WORK/cube.tev" -test || fail "no start on cube.tev"
xdotool mousemove 700 1010
idle
shot cube_reopened
same_view cube_reopened cube_lost || fail "cube.tev opens without the cube as it was saved ($(pixels cube_reopened cube_lost view 3) pixels)"
[ "$(pixels cube cube_reopened view 3)" -gt 100 ] || fail "cube.tev opens without the cube's strokes"
same cube_reopened cube_lost panel || fail "cube.tev opens with other figures for the cube than were shown at the save"
quit || fail "the start on cube.tev did not end"

verdict
