#!/usr/bin/env bash
# A click into a field gives it the keys, whatever window was open before: a triple-click on
# the brush page's Strength field, "25" and Return, before any other window, after the file
# window of File > Export Selection, and after that window and its question whether to
# overwrite; the digits go into the field (no tool is picked by them) and the field shows the
# new value. The Ctrl+A before an export turns the Properties tab to the mesh's page, which
# has no Strength field; the brush picked again in the tray, though it is the current one,
# brings its page back. Escape in the Size field puts back the size before and applies nothing,
# also at the click elsewhere after it.
# Usage: field_keys.sh TEVRIN DATA_FOLDER
source "$(dirname "$(realpath "$0")")/input_session.sh" "$@"

# The Properties tab's Strength field and the Smooth brush of "My Tools", in the default layout.
strength_x=$((X + WIDTH - 229)) strength_y=$((Y + 700))
smooth_x=$((X + 189)) smooth_y=$((Y + 887))
field_shot() { import -window root -display "$DISPLAY" -crop 60x24+$((strength_x - 30))+$((strength_y - 12)) "$XS_WORK/$1.png"; }
differ() { [ "$(compare -metric AE "$XS_WORK/$1.png" "$XS_WORK/$2.png" null: 2>&1 | cut -d' ' -f1)" -gt 20 ]; }
ran() { tail -n +"$(($1 + 1))" "$(xs_log_file)" | grep -c "$2"; }

# Smooth picked, a stroke on the cube, awaited to its end.
xdotool mousemove "$smooth_x" "$smooth_y" click 1
sleep 0.8
from=$(xs_log_lines)
xdotool mousemove $((cx - 60)) "$cy" mousedown 1
for i in 1 2 3 4 5 6; do xdotool mousemove_relative -- 20 5; sleep 0.05; done
xdotool mouseup 1
xs_wait_log "$from" '^Stroke: ' 20 || fail "the stroke did not start"
xs_wait_step "$from" || fail "the stroke did not end"

# type_strength WHAT VALUE: the triple-click, VALUE and Return; the field must take them.
type_strength() {
    local what=$1 value=$2 from
    xdotool mousemove "$strength_x" "$strength_y"
    sleep 0.3
    field_shot "before_$value"
    from=$(xs_log_lines)
    xdotool click --repeat 3 --delay 120 1
    sleep 0.3
    xdotool type --delay 80 "$value"
    xdotool key Return
    sleep 1
    [ "$(ran "$from" '^Handler Tool slot')" = 0 ] || fail "$what: the digits of $value picked tools"
    field_shot "after_$value"
    differ "before_$value" "after_$value" || fail "$what: the Strength field does not show $value"
}

# export_selection: File > Export Selection, a name typed in its file window, Return.
export_selection() {
    local id
    # A click on the Layers tab: the keys are the commands' again, not the field's.
    xdotool mousemove $((X + WIDTH - 313)) $((Y + 32)) click 1
    sleep 0.3
    xdotool windowactivate --sync "$XS_MAIN" 2>/dev/null || true
    xs_key_taken ctrl+a || fail "Ctrl+A was not taken"
    from=$(xs_log_lines)
    xs_menu 0 7
    id=$(xs_wait_window '^Choose a file$' 30) || { fail "no file window for Export Selection"; return 1; }
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    xs_wait_active 'Choose a file' 30 || { fail "the file window never took the keys"; return 1; }
    xdotool type --delay 40 "$XS_WORK/selection"
    xdotool key Return
    # The second time the name is taken: the question whether to overwrite, answered Yes.
    id=$(xs_wait_window '^Overwrite$' 3 2>/dev/null) && { xdotool windowactivate --sync "$id"; xdotool key Return; }
    xs_wait_gone '^Choose a file$' 10
    xs_wait_step "$from" || fail "the export did not end"
    xdotool windowactivate --sync "$XS_MAIN" 2>/dev/null || true
    xs_key_taken ctrl+d || fail "Ctrl+D was not taken"
    xs_shot "$XS_WORK/deselected_$1.png"
    xdotool mousemove "$smooth_x" "$smooth_y" click 1
    sleep 0.8
}

# escape_size: a triple-click on the brush's Size field, "7", Escape; the field shows the size
# before at once, the next key runs its command, and a click on the Layers tab applies nothing:
# the field still shows the size before, and the brush page tells no other size. Each step is
# awaited (the field drawn anew, the handler's line in the log) before the next key.
escape_size() {
    local place value sx sy from
    place=$(grep -o 'Brush page: Size [^;]*;' "$(xs_log_file)" | tail -1 |
        sed -n 's/^Brush page: Size \([^ ]*\) of [^ ]* at \([0-9-]*\) \([0-9-]*\) [0-9]* \([0-9]*\) handle.*/\1 \2 \3 \4/p')
    [ -n "$place" ] || { fail "the log does not tell where the Size slider is"; return 1; }
    read -r value sx sy sh <<<"$place"
    # The field stands left of its slider, at the slider's height.
    size_x=$((sx - 14)) size_y=$((sy + sh / 2))
    size_shot() { import -window root -display "$DISPLAY" -crop 40x20+$((size_x - 20))+$((size_y - 10)) "$XS_WORK/$1.png"; }
    xdotool mousemove "$size_x" "$size_y"
    xs_settled_shot "$XS_WORK/size_screen.png"
    size_shot size_before
    xdotool click --repeat 3 --delay 120 1
    xdotool type --delay 80 7
    xs_settled_shot "$XS_WORK/size_screen.png"
    size_shot size_typed
    differ size_before size_typed || fail "the Size field did not take the 7"
    xdotool key Escape
    xs_settled_shot "$XS_WORK/size_screen.png"
    size_shot size_escaped
    differ size_before size_escaped && fail "Escape left the Size field showing the 7"
    xs_key_taken shift+t -- '^Handler Toggle show textures' || fail "the key after Escape reached no command"
    xs_key_taken shift+t -- '^Handler Toggle show textures'
    from=$(xs_log_lines)
    xdotool mousemove $((X + WIDTH - 313)) $((Y + 32)) click 1
    xs_settled_shot "$XS_WORK/size_screen.png"
    # The brush picked again in its tray brings its page back.
    xdotool mousemove "$smooth_x" "$smooth_y" click 1
    xs_settled_shot "$XS_WORK/size_screen.png"
    size_shot size_after
    differ size_before size_after && fail "after a click elsewhere the Size field no longer shows $value"
    tail -n +"$((from + 1))" "$(xs_log_file)" | grep -o 'Brush page: Size [^ ]*' | grep -v "Size $value\$" &&
        fail "the brush took another size than $value after Escape"
    xs_shot "$XS_WORK/size.png"
}

type_strength "before any other window" 25
escape_size
export_selection 1 && type_strength "after the file window" 35
export_selection 2 && type_strength "after the file window and its question" 45
xs_shot "$XS_WORK/strength.png"

finish "a click into the Strength field takes the digits after a file window and a question; Escape in the Size field applies nothing"
