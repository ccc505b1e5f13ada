#include "gui/status/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace GUI {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent) {}

QString ElidedLabel::OneLine(QString text)
{
    for (const QChar breaking : {QChar(u'\n'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(breaking, QLatin1Char(' '));
    return text;
}

QString ElidedLabel::ShortPaths(const QString &text)
{
    // A run without spaces holding two separators or more, the drive letter before it kept.
    static const QRegularExpression path(QStringLiteral(R"(((?:[A-Za-z]:)?[/\\][^\s/\\]*)[/\\]\S*[/\\]([^\s/\\]+))"));
    QString shortened = text;
    shortened.replace(path, QStringLiteral("\\1/\u2026/\\2"));
    return shortened;
}

void ElidedLabel::SetMostLines(int lines)
{
    m_iMostLines = std::max(1, lines);
    updateGeometry();
    update();
}

QString ElidedLabel::Elided(const QString &line, int width) const
{
    // A message says first what did not happen and last why (a file and what is wrong with
    // it): a long path gives way first, then the middle of what follows its leading sentence,
    // so that sentence reads whole and the end stays in view; a leading sentence too long for
    // that gives way in the middle of the whole.
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    const QString shortened = ShortPaths(line);
    if (metrics.horizontalAdvance(shortened) <= width)
        return shortened;
    const qsizetype stop = shortened.indexOf(QStringLiteral(". "));
    if (stop > 0) {
        const QString lead = shortened.left(stop + 1);
        // The rest keeps room for an ellipsis and a few words of its end.
        const int left = width - metrics.horizontalAdvance(lead);
        if (left >= metrics.horizontalAdvance(QStringLiteral(" \u2026 and its end")))
            return lead + metrics.elidedText(shortened.mid(stop + 1), Qt::ElideMiddle, left);
    }
    return metrics.elidedText(shortened, Qt::ElideMiddle, width);
}

QStringList ElidedLabel::Wrapped(const QString &line, int width) const
{
    QTextLayout layout(line, font(), this);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // One line past the most tells a text too long: the rest is not laid out.
    for (QTextLine next = layout.createLine(); next.isValid() && lines.size() <= m_iMostLines;
         next = layout.createLine()) {
        next.setLineWidth(width);
        lines << line.mid(next.textStart(), next.textLength());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedLabel::LinesIn(int width) const
{
    const QString line = OneLine(text());
    if (m_iMostLines == 1 || width <= 0 || fontMetrics().horizontalAdvance(line) <= width)
        return {Elided(line, width)};
    // Paths read whole while the lines hold them.
    const QString shortened = ShortPaths(line);
    for (const QString &candidate : {line, shortened})
        if (QStringList lines = Wrapped(candidate, width); lines.size() <= m_iMostLines)
            return lines;
    // The last line holds the rest, cut as a single line is.
    QStringList lines = Wrapped(shortened, width).mid(0, m_iMostLines - 1);
    qsizetype used = 0;
    for (const QString &whole : lines)
        used += whole.size();
    lines << Elided(shortened.mid(used), width);
    return lines;
}

QStringList ElidedLabel::ShownLines() const { return LinesIn(contentsRect().width()); }

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qsizetype lines = LinesIn(width - margins.left() - margins.right()).size();
    return OnOneLine(QLabel::sizeHint()).height() + int(lines - 1) * fontMetrics().lineSpacing();
}

QSize ElidedLabel::OnOneLine(QSize hint) const
{
    const QString line = OneLine(text());
    if (line == text())
        return hint;
    const QFontMetrics metrics = fontMetrics();
    const QRect many = metrics.boundingRect(QRect(0, 0, 2000, 2000), int(alignment()), text());
    const QRect one = metrics.boundingRect(QRect(0, 0, 2000, 2000), int(alignment()), line);
    return hint + QSize(one.width() - many.width(), one.height() - many.height());
}

QSize ElidedLabel::sizeHint() const
{
    const QSize hint = OnOneLine(QLabel::sizeHint());
    return m_iMostLines == 1 ? hint : QSize(hint.width(), heightForWidth(width()));
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize hint = OnOneLine(QLabel::minimumSizeHint());
    return m_iMostLines == 1 ? hint : QSize(hint.width(), heightForWidth(width()));
}

bool ElidedLabel::event(QEvent *event)
{
    // A tooltip set by the owner wins; otherwise a cut text shows itself whole.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (IsElided())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          ShownLines().join(QLatin1Char('\n')), foregroundRole());
}

}  // namespace GUI
