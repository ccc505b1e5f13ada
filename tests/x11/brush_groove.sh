#!/usr/bin/env bash
# A click on the brush page's Size and Strength grooves beside the handle, with real X input,
# on balls of 0.002, 2 and 20,000 units: each click moves its value by a tenth of its
# slider's range, whatever the mesh's size (the page tells its sliders' values, ends and
# places in the log under the "test" switch), to a position of the slider (a hundredth of
# its end on the smallest ball).
# Usage: brush_groove.sh TEVRIN
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/xsession.sh"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# write_ball FILE SIDE: a ball of quads whose largest side is SIDE.
write_ball() {
    awk -v side="$2" 'BEGIN { r = side / 2; n = 12; m = 24; pi = atan2(0, -1)
        printf "v 0 %.9g 0\n", r
        for (i = 1; i < n; i++) for (j = 0; j < m; j++) {
            t = pi * i / n; p = 2 * pi * j / m
            printf "v %.9g %.9g %.9g\n", r * sin(t) * cos(p), r * cos(t), r * sin(t) * sin(p) }
        printf "v 0 %.9g 0\n", -r
        s = 2 + (n - 1) * m
        for (j = 0; j < m; j++) {
            a = 2 + j; b = 2 + (j + 1) % m
            printf "f 1 %d %d\n", b, a
            for (i = 1; i + 1 < n; i++) {
                a = 2 + (i - 1) * m + j; b = 2 + (i - 1) * m + (j + 1) % m
                printf "f %d %d %d %d\n", a, b, b + m, a + m }
            a = 2 + (n - 2) * m + j; b = 2 + (n - 2) * m + (j + 1) % m
            printf "f %d %d %d\n", s, a, b } }' >"$1"
}

# slider NAME: the last "Brush page:" line's value, end, x, y, width and height of that slider.
slider() {
    grep -E '^Brush page:' "$(xs_log_file)" | tail -1 |
        sed -nE "s/.* $1 ([^ ]+) of ([^ ]+) at ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+);.*/\1 \2 \3 \4 \5 \6/p"
}

xs_start || exit 1
for side in 0.002 2 20000; do
    write_ball "$XS_WORK/ball.obj" "$side"
    xs_launch "$program" "$XS_WORK/ball.obj" -test || { fail "$side: no main window"; continue; }
    xs_dismiss_welcome 5
    # The page shows the brush fitted to the ball: the Size slider ends at fifty times its side.
    fitted=
    for i in $(seq 200); do
        read -r _ end _ <<<"$(slider Size)"
        awk -v e="${end:-0}" -v s="$side" 'BEGIN { exit !(e > 49.5 * s && e < 50.5 * s) }' && { fitted=1; break; }
        sleep 0.1
    done
    [ -n "$fitted" ] || { fail "$side: the brush page never showed a brush fitted to the ball (Size ends at ${end:-?})"; xs_quit 30; continue; }
    for name in Size Strength; do
        read -r value end x y w h <<<"$(slider "$name")"
        [ -n "${h:-}" ] || { fail "$side: no $name slider in the log"; continue; }
        # The groove near the slider's right end: the handle sits far to its left.
        from=$(xs_log_lines)
        xdotool mousemove $((x + w - 6)) $((y + h / 2)) sleep 0.2 click 1
        xs_wait_log "$from" "^Brush page: .*$name " 10 || { fail "$side: the $name click told nothing"; continue; }
        sleep 0.3
        read -r after _ <<<"$(slider "$name")"
        awk -v a="$after" -v v="$value" -v e="$end" 'BEGIN { d = a - v - e / 10; exit !(d <= e * 0.011 && d >= -e * 0.011) }' ||
            fail "$side: one click on the $name groove took $value to $after on a slider ending at $end (a tenth is $(awk -v e="$end" 'BEGIN { print e / 10 }'))"
    done
    xs_quit 30 || fail "$side: the program did not end"
done
xs_finish "$failures" "a click on the Size and Strength grooves moves a tenth of the slider on meshes of 0.002, 2 and 20,000 units"
