#pragma once
// A label that never cuts its text off silently: line breaks are drawn as spaces; a text wider
// than the label wraps at its words onto the lines the label may take (one unless its owner
// lets it take more), the label's height following them; past the last of them it first
// shortens the paths in it in their middle (the start of each and its file's name kept), then
// is drawn with an ellipsis in the middle of what follows its leading sentence, that sentence
// whole and the end kept (in the middle of the whole when the leading sentence leaves no
// room); the tooltip then shows it whole. text() stays the full text.

#include <QLabel>

namespace GUI {

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // At most `lines` lines (1 or more) for a text too wide for one; 1 at first.
    void SetMostLines(int lines);
    // The lines as drawn at the current width, each with the spaces it wrapped at.
    QStringList ShownLines() const;
    // The lines as drawn, one after the other.
    QString ShownText() const { return ShownLines().join(QString()); }
    bool IsElided() const { return ShownText() != OneLine(text()); }
    // As wide as the text on one line; as high as the lines it takes at the current width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_iMostLines > 1; }
    int heightForWidth(int width) const override;

    // `text` with its line breaks as spaces.
    static QString OneLine(QString text);
    // `text` with each path of three parts or more as its first part, an ellipsis and its
    // last part: "/tmp/…/a.faces".
    static QString ShortPaths(const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSize OnOneLine(QSize hint) const;
    // The lines drawn in `width` pixels.
    QStringList LinesIn(int width) const;
    // `line` cut to fit `width` pixels on one line.
    QString Elided(const QString &line, int width) const;
    // `line` wrapped at its words (anywhere in a word wider than `width`), up to one line
    // past the most the label takes.
    QStringList Wrapped(const QString &line, int width) const;

    int m_iMostLines = 1;
};

}  // namespace GUI
