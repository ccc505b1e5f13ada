#pragma once

#include <QRect>

namespace apptest {

// The box of the pixels, on a grid of `step` from the view's corner, where `hits(x, y)` holds;
// empty when none does. A pick costs a ray through the scene, so a coarse grid finds the object
// first and the fine grid is walked only in a band around what was found, widened until the
// band finds nothing new: the box of a whole shape equals that of the full fine scan.
template <class Hits> QRect PickedExtent(const QRect &view, int step, Hits hits)
{
    QRect box;
    const auto visit = [&](int x, int y) {
        if (hits(x, y))
            box |= QRect(x, y, 1, 1);
    };
    const auto walk = [&](const QRect &area, int by, const QRect &skip) {
        const int left = (area.left() + by - 1) / by * by, top = (area.top() + by - 1) / by * by;
        for (int y = top; y <= area.bottom(); y += by)
            for (int x = left; x <= area.right(); x += by)
                if (!skip.contains(x, y))
                    visit(x, y);
    };
    const QRect all(0, 0, view.width(), view.height());
    const int coarse = 4 * step;
    walk(all, coarse, QRect());
    if (box.isEmpty()) {  // smaller than the coarse grid: every fine pixel
        walk(all, step, QRect());
        return box;
    }
    QRect walked = box;
    for (;;) {
        const QRect before = box;
        const QRect band = box.adjusted(-coarse, -coarse, coarse, coarse) & all;
        walk(band, step, walked);
        walked = band;
        if (box == before)
            return box;
    }
}

}  // namespace apptest
