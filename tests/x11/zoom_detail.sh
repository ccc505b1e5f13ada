#!/usr/bin/env bash
# A point of a ball brought to full screen with the README's chords alone, on balls of
# 0.002, 1 and 20,000 units: F on the ball's middle, then ten Alt+right zoom-in drags. After
# each drag the middle of the view shows the ball (no background there: the near plane never
# cuts the surface the camera comes to), and the camera ends within a twentieth of the ball's
# size of the point. Each step waits for the program's log to say it was done.
# Usage: zoom_detail.sh TEVRIN [SHOT_FOLDER]
set -uo pipefail
program=$(realpath "$1")
shots=${2:-}
source "$(dirname "$(realpath "$0")")/xsession.sh"

# write_ball FILE SIZE: a ball of quads only, SIZE across: a cube of 12 x 12 quads a side
# blown up onto the sphere.
write_ball() {
    awk -v size="$2" 'BEGIN { n = 12; r = size / 2; count = 0
        for (f = 0; f < 6; f++) {
            axis = int(f / 2); sign = f % 2 ? -1 : 1
            for (j = 0; j <= n; j++) for (i = 0; i <= n; i++) {
                u = 2 * i / n - 1; v = 2 * j / n - 1
                if (axis == 0) { x = sign; y = u; z = v * sign } else if (axis == 1) { x = v * sign; y = sign; z = u }
                else { x = u; y = v * sign; z = sign }
                l = sqrt(x * x + y * y + z * z)
                printf "v %.9g %.9g %.9g\n", r * x / l, r * y / l, r * z / l }
            for (j = 0; j < n; j++) for (i = 0; i < n; i++) {
                a = count + j * (n + 1) + i + 1
                printf "f %d %d %d %d\n", a, a + 1, a + n + 2, a + n + 1 }
            count += (n + 1) * (n + 1) } }' >"$1"
}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# shot NAME: the whole screen once it has settled, the pointer parked on the menu bar (off the
# view, so that no brush ring is drawn).
shot() {
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 5))
    xs_settled_shot "$XS_WORK/$1.png"
}
# camera: the last "Camera ...:" line of the log.
camera() { grep -E '^Camera (focus|drag|reset): ' "$(xs_log_file)" | tail -1; }
# background_at NAME X Y: how many pixels of the 7 x 7 square about X, Y of the shot have the
# view's background colour.
background_at() {
    convert "$XS_WORK/$1.png" -crop "7x7+$(($2 - 3))+$(($3 - 3))" +repage -fuzz 4% -fill white -opaque "$bg" \
        -fill black +opaque white -format '%[fx:round(mean * w * h)]' info:
}
# zoom_in: an Alt+right drag of a quarter of the screen to the right from the view's middle,
# as a person zooms in; waits until the log says the drag was let go.
zoom_in() {
    local from
    from=$(xs_log_lines)
    xdotool mousemove "$vx" "$vy" sleep 0.2 keydown alt sleep 0.1 mousedown 3 sleep 0.1
    for i in 1 2 3 4 5 6; do xdotool mousemove $((vx + 320 * i / 6)) "$vy" sleep 0.05; done
    xdotool mouseup 3 sleep 0.1 keyup alt
    xs_wait_log "$from" '^Camera drag: ' 30
}

xs_start || exit 1
for size in 0.002 1 20000; do
    write_ball "$XS_WORK/ball.obj" "$size"
    xs_launch "$program" "$XS_WORK/ball.obj" -test || { fail "$size: no main window"; continue; }
    xs_dismiss_welcome 5
    eval "$(xdotool getwindowgeometry --shell "$XS_MAIN")"
    from=0
    xs_wait_log "$from" 'Import completed' 60 || { fail "$size: the ball was not imported"; xs_stop; xs_start; continue; }
    # The ball's outline on the screen: the pixels Ctrl+A's selection colour changes. The
    # import framed the ball about the view's middle.
    xs_key_taken ctrl+d || fail "$size: Ctrl+D was not taken"
    shot plain
    xs_key_taken ctrl+a || fail "$size: Ctrl+A was not taken"
    shot selected
    xs_key_taken ctrl+d || fail "$size: Ctrl+D was not taken"
    # (Only the left two thirds of the window above its trays, where the view is: the pages
    # beside it change with the selection too.)
    region="$((WIDTH * 2 / 3))x$((HEIGHT * 3 / 4))+$X+$((Y + 30))"
    for name in plain selected; do convert "$XS_WORK/$name.png" -crop "$region" +repage "$XS_WORK/$name.view.png"; done
    read -r bw bh bx by <<<"$(compare -fuzz 3% "$XS_WORK/plain.view.png" "$XS_WORK/selected.view.png" -compose src \
        -highlight-color white -lowlight-color black png:- 2>/dev/null |
        convert png:- -morphology Open Square:2 -trim -format '%w %h %X %Y' info: 2>/dev/null)"
    bx=$((${bx:-0} + X)) by=$((${by:-0} + Y + 30))
    if [ "${bw:-0}" -lt 40 ] || [ "${bh:-0}" -lt 40 ]; then
        fail "$size: the ball was not found on the screen (${bw:-?}x${bh:-?})"
        xs_quit 30
        continue
    fi
    vx=$((bx + bw / 2)) vy=$((by + bh / 2))
    bg=$(convert "$XS_WORK/plain.png" -format "%[pixel:p{$((bx - 12)),$((vy + 6))}]" info:)
    [ "$(background_at plain "$vx" "$vy")" -eq 0 ] || fail "$size: the ball's middle shows the background before F"

    # F on the ball's middle.
    xdotool mousemove $((vx + 2)) $((vy + 2)) sleep 0.2 mousemove "$vx" "$vy" sleep 0.3
    from=$(xs_log_lines)
    xdotool key f
    xs_wait_log "$from" '^Camera focus: ' 30 || fail "$size: F did not focus"
    echo "$size after F: $(camera)"
    for zoom in $(seq 10); do
        zoom_in || { fail "$size: zoom-in $zoom was not let go"; break; }
        shot "zoom_$zoom"
        hole=$(background_at "zoom_$zoom" "$vx" "$vy")
        if [ "$hole" -gt 0 ]; then
            fail "$size: after zoom-in $zoom the view's middle shows the background ($hole pixels of 49): $(camera)"
            [ -n "$shots" ] && cp "$XS_WORK/zoom_$zoom.png" "$shots/zoom_detail_${size}_$zoom.png"
        fi
    done
    line=$(camera)
    echo "$size after ten zoom-ins: $line"
    distance=$(sed -nE 's/.*distance ([^ ]+) to the target.*/\1/p' <<<"$line")
    awk -v d="${distance:-inf}" -v s="$size" 'BEGIN { exit !(d + 0 < s / 20) }' ||
        fail "$size: ten zoom-ins left the camera ${distance:-?} from the point, not within a twentieth of $size"
    [ -n "$shots" ] && cp "$XS_WORK/zoom_10.png" "$shots/zoom_detail_${size}_full.png"

    # The moved planes may make Exit ask: "Don't save" ends it.
    xdotool windowactivate --sync "$XS_MAIN" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
    if id=$(xs_wait_window '^Exit$' 10 2>/dev/null); then
        xdotool windowactivate --sync "$id" 2>/dev/null || true
        xdotool key Tab space
    fi
    xs_wait_end 30 || fail "$size: the program did not end"
done
xs_finish "$failures" "on balls of 0.002, 1 and 20,000 units, F and ten zoom-in drags bring a point to full screen with the surface whole at every step"
