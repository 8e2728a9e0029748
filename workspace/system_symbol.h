#pragma once

#include "design/kestrin_tokens.h"

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// Line drawings that stand in for the platform's named symbols
// ("magnifyingglass", "folder", ...). They are drawn, not looked up in the
// desktop's icon theme, so that they look alike on every desktop and in
// offscreen renderings; a name without a drawing draws nothing.
namespace SystemSymbol {

bool isKnown(const QString& name);

// Draws `name` centred in `box`, its strokes in `colour`.
void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour);

// The symbol as an icon `side` points square.
QIcon icon(const QString& name, const QColor& colour, int side);

}  // namespace SystemSymbol

// A symbol shown in a colour token, centred in the widget; silent to
// assistive technology, as decorations are.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    // `glyph` is the symbol's drawn size inside the widget.
    SymbolView(const QString& name, Kestrin::ColorToken colour, int glyph, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    void setName(const QString& name);
    void setColour(Kestrin::ColorToken colour);

    QSize sizeHint() const override { return {glyph_, glyph_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    Kestrin::ColorToken colour_;
    int glyph_;
};
