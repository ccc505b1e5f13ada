# The start shared by the scripts that select faces of a flat grid: arguments TEVRIN
# DATA_FOLDER, the program on a grid of 16 x 16 faces, two units wide, facing the start-up
# camera (input_session.sh), shot NAME, and the grid's box on the screen in gw gh gx gy.

write_mesh() {
    awk 'BEGIN { n = 16
        for (j = 0; j <= n; j++) for (i = 0; i <= n; i++) printf "v %g %g 0\n", i / n * 2 - 1, j / n * 2 - 1
        for (j = 0; j < n; j++) for (i = 0; i < n; i++) {
            a = j * (n + 1) + i + 1; printf "f %d %d %d %d\n", a, a + 1, a + n + 2, a + n + 1 } }' >"$1"
}
source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/input_session.sh" "$@"

# shot NAME: the whole screen, the pointer parked on the menu bar (off the view, so no
# brush cursor is drawn).
shot() {
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 5))
    xs_settled_shot "$XS_WORK/$1.png"
}

# The grid on the screen: the pixels of its flat colour, without the few of the texts
# around that come near it.
shot start
read -r gw gh gx gy <<<"$(convert "$XS_WORK/start.png" -fuzz 0 -fill black -opaque white \
    -fuzz 4% -fill white -opaque 'rgb(159,135,114)' -fuzz 0 -fill black +opaque white \
    -morphology Open Square:4 -trim -format '%w %h %X %Y' info:)"
[ "${gw:-0}" -gt 160 ] && [ "${gh:-0}" -gt 160 ] || { fail "no grid found on the screen (${gw:-?}x${gh:-?})"; finish ""; }
