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
    // it): a long path gives way first, then the middle of the whole, so both stay in view.
    const QString line = OneLine(text());
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    return metrics.elidedText(ShortPaths(line), Qt::ElideMiddle, width);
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
