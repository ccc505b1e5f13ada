// A status text wider than its label is cut in its middle and shows itself whole as a tooltip;
// a message and the figures beside it share a bar so that the message shows whole first.
#include "GuiApplication.h"
#include "gui/status/ElidedLabel.h"
#include "gui/status/WidthShare.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

TEST(ElidedLabel, AWideTextIsCutWithAnEllipsisAndItsTooltipIsWhole)
{
    guitest::Application();
    GUI::ElidedLabel label;
    label.resize(120, 20);
    label.show();
    const QString longText = QString(200, QLatin1Char('w')) + QStringLiteral(" end");
    const struct {
        QString text;
        bool elided;
    } cases[] = {{QStringLiteral("saved"), false}, {longText, true}};
    for (const auto &c : cases) {
        label.setText(c.text);
        EXPECT_EQ(label.text(), c.text);
        EXPECT_EQ(label.IsElided(), c.elided) << c.text.size();
        if (c.elided) {
            // Its start and its end stay, the ellipsis between them.
            EXPECT_TRUE(label.ShownText().contains(QChar(0x2026)));
            EXPECT_TRUE(label.ShownText().startsWith(QLatin1Char('w')));
            EXPECT_TRUE(label.ShownText().endsWith(QLatin1String("w end")));
            EXPECT_LE(label.fontMetrics().horizontalAdvance(label.ShownText()), label.contentsRect().width());
        } else {
            EXPECT_EQ(label.ShownText(), c.text);
        }
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&label, &help);
        EXPECT_EQ(QToolTip::isVisible(), c.elided);
        if (c.elided)
            EXPECT_EQ(QToolTip::text(), c.text);
    }
    // Wide enough, the same text is drawn whole again.
    label.resize(label.fontMetrics().horizontalAdvance(longText) + 10, 20);
    EXPECT_FALSE(label.IsElided());
    QToolTip::hideText();
}

// A message made for a box, with a line break and a long path, is drawn on one line and asks
// for one line's height; too wide, its paths give way in their middle (the file's name kept)
// before the message does; its text and tooltip stay whole.
TEST(ElidedLabel, ALineBreakAndALongPathAreDrawnOnOneLine)
{
    guitest::Application();
    GUI::ElidedLabel label;
    const QString path = QStringLiteral("/home/someone/.local/share/scenes/with/deep/folders/Grid_0.faces");
    const QString told = QStringLiteral("The levels of Grid stay in memory: %1 could not be written: No space "
                                        "left on device.\nThey stay.")
                             .arg(path);
    label.setText(told);
    const QFontMetrics metrics = label.fontMetrics();
    EXPECT_LT(label.sizeHint().height(), 2 * metrics.lineSpacing()) << "one line high";
    const QString line = QString(told).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shortened = QString(line).replace(path, QStringLiteral("/home/\u2026/Grid_0.faces"));
    const struct {
        const char *width;
        int pixels;
        QString shown;  // empty: cut in its middle as well
    } kCases[] = {
        {"wide", metrics.horizontalAdvance(line) + 10, line},
        {"the paths shortened", metrics.horizontalAdvance(shortened) + 10, shortened},
        {"narrow", metrics.horizontalAdvance(shortened) / 2, {}},
    };
    label.show();
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.width);
        label.resize(c.pixels, 20);
        const QString shown = label.ShownText();
        EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
        EXPECT_LE(metrics.horizontalAdvance(shown), label.contentsRect().width());
        if (!c.shown.isEmpty())
            EXPECT_EQ(shown, c.shown);
        else
            EXPECT_TRUE(shown.startsWith(QLatin1String("The")) && shown.endsWith(QLatin1String("They stay.")))
                << shown.toStdString();
        EXPECT_EQ(label.IsElided(), shown != line);
        EXPECT_EQ(label.text(), told);
    }
}

// A refusal too long for its label reads its leading sentence whole, what it did not do and
// why, and keeps its end; what gives way is the middle of the rest. A leading sentence too
// long for that gives way in the middle of the whole.
TEST(ElidedLabel, ACutMessageKeepsItsLeadingSentenceWholeAndItsEnd)
{
    guitest::Application();
    GUI::ElidedLabel label;
    const QString lead = QStringLiteral("Nothing renamed: there is a selection set named Corner already.");
    const QString told = lead + QStringLiteral(" Pick another name, ") + QString(40, QLatin1Char('x')) +
                         QStringLiteral(" or delete the other set first.");
    label.setText(told);
    label.show();
    const QFontMetrics metrics = label.fontMetrics();
    const int room = metrics.horizontalAdvance(lead) + metrics.horizontalAdvance(QStringLiteral(" \u2026 set first.")) + 30;
    const struct {
        const char *width;
        int pixels;
        bool leadWhole;
    } kCases[] = {
        {"room for the sentence and the end", room, true},
        {"no room beside the sentence", metrics.horizontalAdvance(lead) / 2, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.width);
        label.resize(c.pixels + (label.width() - label.contentsRect().width()), 20);
        const QString shown = label.ShownText();
        EXPECT_TRUE(label.IsElided());
        EXPECT_LE(metrics.horizontalAdvance(shown), label.contentsRect().width());
        EXPECT_EQ(shown.startsWith(lead + QLatin1Char(' ')), c.leadWhole) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QLatin1String("Nothing"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QLatin1String("first."))) << shown.toStdString();
    }
}

// In a bar as the main window lays it out (stretches of 3 and 1, the figures with a minimum
// of their own), a long message takes the figures' spare width but never their text: a message
// longer than what is left is cut and its tooltip holds it whole, the figures read whole beside
// it; a short message gives them back their width; the bar never grows.
TEST(ElidedLabel, ALongMessageGivesWayToTheFiguresBesideItAndShowsWholeInItsTooltip)
{
    guitest::Application();
    QWidget bar;
    auto *layout = new QHBoxLayout(&bar);
    auto *message = new GUI::ElidedLabel(&bar);
    message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *figures = new GUI::ElidedLabel(&bar);
    figures->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString counts = QStringLiteral("Visible polys: 4456448  Selected polys: 4456448");
    figures->setText(counts);
    const int c = figures->fontMetrics().horizontalAdvance(counts);
    figures->setMinimumWidth(c + 30);
    layout->addWidget(message, 3);
    layout->addWidget(figures, 1);
    GUI::WidthShare share(*message, *figures);
    bar.resize(4 * c, 30);
    bar.show();
    QApplication::processEvents();
    // A text about `width` pixels wide, its end told apart from the rest.
    const auto text = [&](int width) {
        QString words = QStringLiteral(" end");
        while (message->fontMetrics().horizontalAdvance(words) < width)
            words.prepend(QLatin1Char('x'));
        return words;
    };
    const struct {
        const char *message;
        QString text;
        bool messageWhole;
        bool figuresAtTheirMinimum;
    } cases[] = {
        {"a short message", text(c / 2), true, true},
        {"a message that fits beside the figures", text(5 * c / 2), true, true},
        {"a message that takes the figures' spare width", text(3 * c - c / 8), true, false},
        {"a message longer than what the figures leave", text(7 * c / 2), false, false},
        {"a message longer than the bar", text(5 * c), false, false},
        {"a short message again", text(c / 2), true, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.message);
        message->setText(k.text);
        share.Share();
        EXPECT_EQ(bar.width(), 4 * c);
        EXPECT_EQ(!message->IsElided(), k.messageWhole) << message->width();
        EXPECT_FALSE(figures->IsElided()) << figures->width() << " px for " << c << " px of figures";
        EXPECT_EQ(figures->width() >= c + 30, k.figuresAtTheirMinimum) << figures->width();
        if (k.messageWhole)
            continue;
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), message->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(message, &help);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), k.text);
        EXPECT_TRUE(message->ShownText().endsWith(QLatin1String("x end"))) << "the end stays in view";
        QToolTip::hideText();
    }
}

}  // namespace
