#include "gui/status/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QToolTip>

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

QString ElidedLabel::ShownText() const
{
    // A message says first what did not happen and last why (a file and what is wrong with
    // it): a long path gives way first, then the middle of what follows its leading sentence,
    // so that sentence reads whole and the end stays in view; a leading sentence too long for
    // that gives way in the middle of the whole.
    const QString line = OneLine(text());
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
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

QSize ElidedLabel::sizeHint() const { return OnOneLine(QLabel::sizeHint()); }

QSize ElidedLabel::minimumSizeHint() const { return OnOneLine(QLabel::minimumSizeHint()); }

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
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}

}  // namespace GUI
