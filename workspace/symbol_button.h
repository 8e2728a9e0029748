#pragma once

#include "design/kestrin_tokens.h"

#include <QAbstractButton>

// A plain button that shows only a symbol, centred in a frame that responds
// to clicks as a whole. Its title is its accessible name and its help text.
class SymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    SymbolButton(const QString& symbol, const QString& title, Kestrin::ColorToken colour, QSize frame, int glyph,
                 QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    void setColour(Kestrin::ColorToken colour);

    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    Kestrin::ColorToken colour_;
    QSize frame_;
    int glyph_;
};
