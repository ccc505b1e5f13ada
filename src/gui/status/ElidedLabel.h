#pragma once
// A one-line label that never cuts its text off silently: line breaks are drawn as spaces;
// a text wider than the label first shortens the paths in it in their middle (the start of
// each and its file's name kept), then is drawn with an ellipsis in the middle of what follows
// its leading sentence, that sentence whole and the end kept (in the middle of the whole when
// the leading sentence leaves no room); the tooltip then shows it whole. text() stays the
// full text.

#include <QLabel>

namespace GUI {

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString ShownText() const;
    bool IsElided() const { return ShownText() != OneLine(text()); }
    // Measured on one line, as drawn.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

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
};

}  // namespace GUI
