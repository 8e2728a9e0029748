#pragma once

#include "design/kestrin_tokens.h"

#include <QFont>
#include <QWidget>

// A plain text on one line that gives way to the width it is given, cut in
// the middle ("/home/…/Caches") or at the end. Its accessible name keeps
// the whole text. The texts are names and paths, held in the form that
// lets none read as another (platform::visibleFileName): a character that
// would reorder the rest is written out as its escape.
class ElidedText : public QWidget {
    Q_OBJECT

public:
    ElidedText(const QString& text, const QFont& font, Kestrin::ColorToken colour, Qt::TextElideMode mode,
               QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColour(Kestrin::ColorToken colour);

    // The text as it is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Kestrin::ColorToken colour_;
    Qt::TextElideMode mode_;
};
