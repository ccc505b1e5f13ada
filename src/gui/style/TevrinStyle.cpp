/*
 * Picks three elements out of the calls Qt makes to a style and passes the others on to Fusion.
 * drawPrimitive and drawControl sort the calls, and the Draw methods behind them take their
 * colours from the option's palette, partly through Shades. A check box is built whole in a pixmap
 * and kept in QPixmapCache under its UniqueName; gradients are kept there under their GradientKey,
 * also those inside a check box. Menu rows and tool button labels are painted straight to the
 * widget each time, with only their gradients cached. The style has no fields of its own, so the
 * cache is the one state its drawings share.
 */
#include "gui/style/TevrinStyle.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace GUI {

namespace {

// The check mark, by colour slot; '-' is transparent. The two marks differ in row 8.
const char *const kMarkSunken[9] = {"--------0", "-------01", "2-----010", "02---010-", "102-010--",
                                    "010010---", "-0110----", "--10-----", "--0------"};
// Here column 2 of row 8 uses slot 0, where the sunken mark has slot 1, so this mark is a little
// heavier at its foot.
const char *const kMarkOn[9] = {"--------0", "-------01", "2-----010", "02---010-", "102-010--",
                                "010010---", "-0110----", "--00-----", "--0------"};

// Turns each digit into an index in `colours`, so the rows may hold only '-', 0, 1 and 2, nine
// characters each; any other character would read past the array. The '0' at the end of the first
// row, for example, puts colours[0] at pixel (8, 0).
QImage Mark(const char *const rows[9], const QColor colours[3])
{
    QImage image(9, 9, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the loop skips each '-', so the clear has to come
    // first.
    image.fill(Qt::transparent);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            if (rows[y][x] != '-')
                image.setPixelColor(x, y, colours[rows[y][x] - '0']);
    return image;
}

// The colours every drawing derives from the option's palette.
struct Shades {
    // Members are initialised in the order they are declared, not in the order of this list.
    // alphaCorner reads border, so border must stay declared above it. darker() and lighter() take
    // percent: darker(178) divides the brightness by 1.78, lighter(104) multiplies it by 1.04.
    explicit Shades(const QPalette &p)
        : border(p.window().color().darker(178)),
          gradientStart(p.button().color().lighter(104)),
          baseGradientStart(p.base().color().darker(101)),
          baseGradientStop(p.base().color().darker(106)),
          highlightedBaseGradientStart(p.base().color()),
          highlightedBaseGradientStop(MergeColors(p.base().color().darker(105), p.highlight().color(), 70)),
          highlightedDarkInnerBorder(MergeColors(p.button().color(), p.highlight().color(), 35)),
          highlightedLightInnerBorder(MergeColors(p.button().color(), p.highlight().color(), 58)),
          alphaCorner(MergeColors(p.window().color(), border, 50)),
          alphaText(MergeColors(p.window().color(), p.text().color(), 50)),
          alphaLightText(MergeColors(p.window().color().lighter(250), p.text().color().lighter(250), 50))
    {
    }
    QColor border;
    QColor gradientStart;
    QColor baseGradientStart;
    QColor baseGradientStop;
    QColor highlightedBaseGradientStart;
    // 70 parts of the slightly darkened base to 30 of the highlight, so a hovered box is tinted
    // rather than filled with the highlight.
    QColor highlightedBaseGradientStop;
    QColor highlightedDarkInnerBorder;
    QColor highlightedLightInnerBorder;
    // Halfway between the window and the border, which makes a corner pixel look rounded against
    // the window colour.
    QColor alphaCorner;
    QColor alphaText;
    QColor alphaLightText;
};

// The outline with its corners cut, corner pixels in the softer colour.
void DrawCutOutline(QPainter *painter, const QRect &r, const QColor &edge, const QColor &corner)
{
    // The four lines stop one pixel short of the corners, so the corner pixels take only the
    // softer colour. QRect's right() and bottom() lie inside the rect: at 13 x 13 from (0, 0) the
    // top line runs from x = 1 to 11 and the corners are at 0 and 12.
    painter->setPen(edge);
    painter->drawLine(r.left() + 1, r.top(), r.right() - 1, r.top());
    painter->drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
    painter->drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 1);
    painter->drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
    painter->setPen(corner);
    painter->drawPoint(r.topLeft());
    painter->drawPoint(r.topRight());
    painter->drawPoint(r.bottomLeft());
    painter->drawPoint(r.bottomRight());
}

QImage OnMark(const QColor &text, const QColor &alphaText)
{
    // Slot 2, the loose pixels at the left end of the mark, is a fixed grey that does not follow
    // the palette.
    const QColor colours[3] = {text, alphaText, QColor(0xA7, 0xA7, 0xA7)};
    return Mark(kMarkOn, colours);
}

}  // namespace

// Each product is cut to a whole number before the two are added, so a result can be one lower
// than expected: white with white at f = 50 gives 127 + 127 = 254. With 200 and 100 at f = 70 it
// is 140 + 30 = 170. f is meant to lie in 0 to 100; outside it a component may leave the range
// QColor accepts.
QColor MergeColors(const QColor &a, const QColor &b, int f)
{
    QColor merged = a;
    merged.setRed(a.red() * f / 100 + b.red() * (100 - f) / 100);
    merged.setGreen(a.green() * f / 100 + b.green() * (100 - f) / 100);
    merged.setBlue(a.blue() * f / 100 + b.blue() * (100 - f) / 100);
    return merged;
}

QString GradientKey(const QSize &size, const QColor &start, const QColor &stop)
{
    // The colours go in as hexadecimal with their alpha, so two gradients that differ only in
    // opacity get separate entries. An 11 x 11 one from opaque white to opaque black has the key
    // "11x11-ffffffff-ff000000".
    return QString::asprintf("%dx%d-%x-%x", size.width(), size.height(), start.rgba(), stop.rgba());
}

// Whatever changes the look of a cached element must be part of this key, or a pixmap of another
// look would be drawn. The whole state is in it, so hovered, pressed and checked boxes each have
// their own; the palette's cacheKey parts the entries of different palettes.
QString UniqueName(const QString &key, const QStyleOption &option, const QSize &size)
{
    int subControls = 0;
    // Only complex options have activeSubControls; the cast would read past the end of a plain
    // one, so the type is tested first and 0 stands for the rest.
    if (option.type >= QStyleOption::SO_Complex && option.version >= 1)
        subControls = int(static_cast<const QStyleOptionComplex &>(option).activeSubControls);
    return QString::asprintf("%s-%d-%d-%lld-%dx%d", key.toLatin1().constData(), int(option.state), subControls,
                             static_cast<long long>(option.palette.cacheKey()), size.width(), size.height());
}

void DrawGradient(QPainter *painter, const QRect &rect, const QColor &start, const QColor &stop, bool transparent)
{
    // An empty rect would make a null pixmap, on which no painter can work.
    if (rect.isEmpty())
        return;
    // The position is not in the key, as the pixmap is drawn from its own (0, 0): equal gradients
    // at different places share one entry.
    const QString key = GradientKey(rect.size(), start, stop);
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
        cached = QPixmap(rect.size());
        // The ground shows only where the gradient's colours are not opaque: white then, or
        // whatever `painter` already holds when `transparent` is set.
        cached.fill(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
        QPainter fill(&cached);
        // Both ends have the same x, which makes the gradient run straight down, from `start` at
        // the top to `stop` at the full height.
        QLinearGradient gradient(rect.width() / 2.0, 0, rect.width() / 2.0, rect.height());
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, stop);
        fill.fillRect(QRect(0, 0, rect.width(), rect.height()), gradient);
        // The painter must let go of the pixmap before it is copied into the cache and drawn.
        fill.end();
        QPixmapCache::insert(key, cached);
    }
    painter->drawPixmap(rect.topLeft(), cached);
}

// QProxyStyle takes ownership of the style it is given, so Fusion is deleted with this one.
TevrinStyle::TevrinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int TevrinStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    // A choice box drops its list below itself, drawn as plain rows: the menu rows Fusion
    // would draw keep a column for a check mark that a box sized to its entries has no room
    // for, and its longest entry was cut short.
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void TevrinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    // Only the indicator of a check box proper; check marks in item views are another element and
    // stay Fusion's.
    if (element == PE_IndicatorCheckBox) {
        DrawCheckBox(option, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TevrinStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    // Fusion draws the row first and DrawMenuItem paints over it. An ordinary row is filled anew
    // from edge to edge; a separator only gets a line added, so what Fusion drew for it stays
    // visible.
    if (element == CE_MenuItem) {
        QProxyStyle::drawControl(element, option, painter, widget);
        DrawMenuItem(option, painter, widget);
        return;
    }
    // The cast is tested here so that DrawToolButtonLabel may use its result without a test; an
    // option of another kind goes to Fusion.
    if (element == CE_ToolButtonLabel && qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
        DrawToolButtonLabel(option, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Looks for the finished box in the cache and otherwise builds it from the outside in: outline,
// gradient, the bevel when hovered, then the mark. An option that is not a button's, or an empty
// rect, draws nothing.
void TevrinStyle::DrawCheckBox(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (!qstyleoption_cast<const QStyleOptionButton *>(option))
        return;
    const QRect r = option->rect;
    if (r.isEmpty())
        return;
    const QString key = UniqueName(QStringLiteral("checkbox"), *option, r.size());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        painter->drawPixmap(r.topLeft(), cached);
        return;
    }
    // Qt 6 has no propagated contents: the pixmap starts transparent and the fill covers it.
    const bool propagated = false;
    // A disabled box does not light up under the mouse.
    const bool hover = (option->state & State_Enabled) && (option->state & State_MouseOver);
    const Shades shades(option->palette);
    cached = QPixmap(r.size());
    cached.fill(Qt::transparent);
    QPainter p(&cached);
    // The drawing uses the pixmap's own coordinates; the option's position comes in only when the
    // pixmap is copied to the widget, so boxes at different places can share it.
    const QRect local(0, 0, r.width(), r.height());
    DrawCutOutline(&p, local, shades.border, shades.alphaCorner);
    // Leaves the outline free: 13 x 13 becomes 11 x 11 at (1, 1).
    const QRect inside = local.adjusted(1, 1, -1, -1);
    if (!hover) {
        DrawGradient(&p, inside, shades.baseGradientStart, shades.baseGradientStop, propagated);
    } else {
        DrawGradient(&p, inside, shades.highlightedBaseGradientStart, shades.highlightedBaseGradientStop,
                     propagated);
        // Two rings, one inside the other, with a darker shade at the right and bottom of each.
        // Those lines start one pixel past the corner where a top or left line ends, so they do
        // not paint over its end.
        const QRect bevel = inside;
        p.setPen(shades.highlightedDarkInnerBorder);
        p.drawLine(bevel.topLeft(), bevel.topRight());
        p.drawLine(bevel.topLeft(), bevel.bottomLeft());
        p.setPen(shades.highlightedLightInnerBorder);
        p.drawLine(bevel.left() + 1, bevel.top() + 1, bevel.right() - 1, bevel.top() + 1);
        p.drawLine(bevel.left() + 1, bevel.top() + 1, bevel.left() + 1, bevel.bottom() - 1);
        p.setPen(shades.highlightedDarkInnerBorder.darker(110));
        p.drawLine(bevel.left() + 1, bevel.bottom(), bevel.right(), bevel.bottom());
        p.drawLine(bevel.right(), bevel.top() + 1, bevel.right(), bevel.bottom());
        p.setPen(shades.highlightedLightInnerBorder.darker(110));
        p.drawLine(bevel.left() + 2, bevel.bottom() - 1, bevel.right() - 1, bevel.bottom() - 1);
        p.drawLine(bevel.right() - 1, bevel.top() + 2, bevel.right() - 1, bevel.bottom() - 1);
    }
    // Tested before State_On: a box held down shows the pale mark whether it is checked or not,
    // and so does a partly checked one.
    if (option->state & (State_Sunken | State_NoChange)) {
        const QColor colours[3] = {shades.alphaLightText, shades.alphaLightText.lighter(130),
                                 shades.alphaLightText.lighter(110)};
        // The offset is fixed and centres the 9-pixel mark in a 13-pixel box: 2 + 9 + 2.
        p.drawImage(2, 2, Mark(kMarkSunken, colours));
    } else if (option->state & State_On) {
        p.drawImage(2, 2, OnMark(option->palette.text().color(), shades.alphaText));
    }
    // Painting has to end before the pixmap is stored and drawn.
    p.end();
    QPixmapCache::insert(key, cached);
    painter->drawPixmap(r.topLeft(), cached);
}

// Paints a row in layers: background, check box or icon, label and shortcut, then the arrow of a
// submenu. The painter is the caller's, so pen and font are saved first, and each return after the
// save restores them.
void TevrinStyle::DrawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    const Shades shades(option->palette);
    const QPalette &pal = option->palette;
    const QRect r = option->rect;
    painter->save();
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->setPen(shades.alphaCorner);
        painter->drawLine(r.left(), r.top(), r.right(), r.top());
        painter->restore();
        return;
    }
    const bool selected = option->state & State_Selected;
    const bool enabled = option->state & State_Enabled;
    // A selected row has the highlight as a gradient between a lighter top line and a darker
    // bottom line; other rows are flat.
    if (selected) {
        DrawGradient(painter, r, pal.highlight().color().lighter(105), pal.highlight().color().darker(110), false);
        painter->setPen(pal.highlight().color().lighter(110));
        painter->drawLine(r.topLeft(), r.topRight());
        painter->setPen(pal.highlight().color().darker(115));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    } else {
        painter->fillRect(r, pal.window().color().lighter(103));
    }

    // The column is as wide as the menu's widest icon but at least 20, plus 7, so that labels line
    // up in rows with and without an icon: 16-pixel icons give 20 + 7 = 27.
    const int checkColumn = std::max(item->maxIconWidth, 20) + 7;
    // A 13-pixel square 7 pixels in from the left edge and centred in the height: in a row of 24
    // starting at 0 the centre is 11 and the square covers 5 to 17. visualRect moves it to the
    // right edge in a right-to-left layout.
    const QRect square = visualRect(option->direction, r, QRect(r.left() + 7, r.center().y() - 6, 13, 13));
    const bool checkable = item->checkType != QStyleOptionMenuItem::NotCheckable;
    // The icon takes the place of the box, so a checkable item that has an icon shows no box.
    if (checkable && item->icon.isNull()) {
        painter->setPen(shades.border);
        // With a one-pixel pen drawRect covers one pixel more than the rect's width and height, so
        // the smaller rect gives an outline of 13 x 13.
        painter->drawRect(square.adjusted(0, 0, -1, -1));
        // Mixed with the colour the row has behind the box, which differs when it is selected.
        painter->setPen(MergeColors(shades.border, selected ? pal.highlight().color() : pal.window().color(), 50));
        painter->drawPoint(square.topLeft());
        painter->drawPoint(square.topRight() - QPoint(1, 0));
        painter->drawPoint(square.bottomLeft() - QPoint(0, 1));
        painter->drawPoint(square.bottomRight() - QPoint(1, 1));
        painter->fillRect(square.adjusted(1, 1, -2, -2), pal.base());
        if (item->checked) {
            const QImage mark = OnMark(pal.text().color(), pal.text().color());
            // The centre lies 6 pixels in, so the mark starts 2 pixels in, as it does in a check
            // box.
            painter->drawImage(square.center() - QPoint(4, 4), mark);
        }
    }
    if (!item->icon.isNull()) {
        const int size = pixelMetric(PM_SmallIconSize, option, widget);
        const QPixmap pixmap = item->icon.pixmap(size, enabled ? QIcon::Normal : QIcon::Disabled);
        // Placed by its size in logical pixels, since a pixmap for a dense screen has more real
        // pixels than it takes up. It is centred on the square and may be larger than it.
        QRect place(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
        place.moveCenter(square.center());
        painter->drawPixmap(place.topLeft(), pixmap);
    }

    const QColor pen = selected ? pal.highlightedText().color() : pal.text().color();
    // Qt puts the shortcut after a tab in the item's text: "Open\tCtrl+O" gives the label "Open"
    // and the shortcut "Ctrl+O". Without a tab the whole text is the label.
    const int tab = item->text.indexOf(QLatin1Char('\t'));
    const QString label = tab < 0 ? item->text : item->text.left(tab);
    const QString shortcut = tab < 0 ? QString() : item->text.mid(tab + 1);
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    // With the underlines hidden the '&' still has to be taken out of the text, which
    // TextHideMnemonic does.
    if (!styleHint(SH_UnderlineShortcut, option, widget))
        flags |= Qt::TextHideMnemonic;
    const int arrowSide = r.height();
    // The text lies between the check column and a square kept for the arrow, with 4 pixels at
    // each side. In a row of 200 x 24 with a column of 27 it starts at 31 and is 200 - 27 - 24 - 8
    // = 141 wide, so it ends 4 pixels before the arrow's square at 176.
    const QRect textRect = visualRect(option->direction, r,
                                      QRect(r.left() + checkColumn + 4, r.top(),
                                            r.width() - checkColumn - arrowSide - 8, r.height()));
    QFont font = item->font;
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem)
        font.setBold(true);
    painter->setFont(font);
    // Disabled text is drawn twice, first in the light colour one pixel down and to the right,
    // which makes it look engraved. The light copy has to come first, or it would cover the text.
    auto drawText = [&](const QRect &where, const QString &text, int align) {
        if (!enabled) {
            painter->setPen(pal.light().color());
            painter->drawText(where.translated(1, 1), flags | align, text);
        }
        painter->setPen(pen);
        painter->drawText(where, flags | align, text);
    };
    // Label and shortcut share one rect and are kept apart only by their alignment.
    drawText(textRect, label, Qt::AlignLeft);
    if (!shortcut.isEmpty())
        drawText(textRect, shortcut, Qt::AlignRight);

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The option belongs to the caller and is const, so the arrow gets a copy with its own
        // square and, on a selected row, its own colour.
        QStyleOptionMenuItem arrow = *item;
        arrow.rect = visualRect(option->direction, r, QRect(r.right() - arrowSide + 1, r.top(), arrowSide, arrowSide));
        if (selected)
            arrow.palette.setColor(QPalette::ButtonText, pal.highlightedText().color());
        drawPrimitive(QApplication::isRightToLeft() ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight, &arrow,
                      painter, widget);
    }
    painter->restore();
}

void TevrinStyle::DrawToolButtonLabel(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    QRect r = option->rect;
    QPoint shift(0, 0);
    // A pressed or checked button moves its contents by the style's shift; picture and text get
    // the same one, so they move together.
    if (option->state & (State_Sunken | State_On))
        shift = QPoint(pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                       pixelMetric(PM_ButtonShiftVertical, option, widget));
    int mnemonic = Qt::TextShowMnemonic;
    if (!styleHint(SH_UnderlineShortcut, option, widget))
        mnemonic |= Qt::TextHideMnemonic;
    const bool enabled = option->state & State_Enabled;
    const bool hasArrow = button->features & QStyleOptionToolButton::Arrow;
    // Also a button meant to show an icon falls back to its text when it has neither icon nor
    // arrow, so it is not left blank.
    if ((!hasArrow && button->icon.isNull() && !button->text.isEmpty()) ||
        button->toolButtonStyle == Qt::ToolButtonTextOnly) {
        drawItemText(painter, r.translated(shift), Qt::AlignCenter | mnemonic, option->palette, enabled,
                     button->text, QPalette::ButtonText);
        return;
    }
    QPixmap pixmap;
    // Stays as the button states it when there is no icon, as with an arrow, and then sets the
    // width of the picture's column below.
    QSize iconSize = button->iconSize;
    if (!button->icon.isNull()) {
        // Active, the look under the mouse, is kept for enabled auto-raise buttons.
        const QIcon::Mode mode = !enabled ? QIcon::Disabled
                                 : ((option->state & State_MouseOver) && (option->state & State_AutoRaise))
                                     ? QIcon::Active
                                     : QIcon::Normal;
        const QIcon::State state = (option->state & State_On) ? QIcon::On : QIcon::Off;
        // An icon larger than the button is asked for at the button's size. QIcon may return a
        // smaller pixmap than asked, so the layout below goes by the size that came back.
        pixmap = button->icon.pixmap(r.size().boundedTo(button->iconSize), mode, state);
        iconSize = pixmap.deviceIndependentSize().toSize();
    }
    auto drawPicture = [&](const QRect &where) {
        // An arrow goes before an icon when the button has both.
        if (hasArrow) {
            QStyleOption arrow;
            arrow.rect = where;
            arrow.palette = option->palette;
            arrow.state = option->state;
            PrimitiveElement primitive = PE_IndicatorArrowRight;
            switch (button->arrowType) {
            case Qt::UpArrow: primitive = PE_IndicatorArrowUp; break;
            case Qt::DownArrow: primitive = PE_IndicatorArrowDown; break;
            case Qt::LeftArrow: primitive = PE_IndicatorArrowLeft; break;
            case Qt::RightArrow: primitive = PE_IndicatorArrowRight; break;
            // An arrow type without a direction draws nothing.
            default: return;
            }
            drawPrimitive(primitive, &arrow, painter, widget);
        } else {
            drawItemPixmap(painter, where, Qt::AlignCenter, pixmap);
        }
    };
    if (button->toolButtonStyle == Qt::ToolButtonIconOnly) {
        drawPicture(r.translated(shift));
        return;
    }
    // Must come before fontMetrics() is read, as the height and width of the text are measured in
    // this font.
    painter->setFont(button->font);
    QRect picture;
    QRect text;
    int align;
    if (button->toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
        const int h = painter->fontMetrics().height();
        // The picture gets what is left above one line of text, with 3 pixels at top and bottom.
        // In a button 48 high with a 14-pixel font it covers 3 to 30, and the text starts at 30
        // and is 47 - 3 - 30 = 14 high, just its line.
        picture = r.adjusted(0, 3, 0, -(3 + h));
        text = QRect(r.left(), picture.bottom(), r.width(), r.bottom() - 3 - picture.bottom());
        // A text too wide for the button is aligned left, so that its beginning is what stays in
        // view.
        align = painter->fontMetrics().horizontalAdvance(button->text) < r.width() ? Qt::AlignCenter : Qt::AlignLeft;
    } else {
        // The picture's column is the icon and 8 pixels more: 24 for an icon of 16.
        picture = QRect(r.left(), r.top(), iconSize.width() + 8, r.height());
        text = QRect(picture.right(), r.top(), r.right() - picture.right(), r.height());
        align = Qt::AlignLeft | Qt::AlignVCenter;
    }
    drawPicture(picture.translated(shift));
    drawItemText(painter, text.translated(shift), align | mnemonic, option->palette, enabled, button->text,
                 QPalette::ButtonText);
}

}  // namespace GUI
