# Sourced by the scripts that touch sliders on meshes of several sizes.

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
