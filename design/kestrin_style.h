#pragma once

#include <QProxyStyle>

class QStyleOptionMenuItem;

// The application-wide style: Fusion for everything the design says nothing
// about, and the design's own push buttons, combo boxes, menus and scroll bars, set once for the whole
// application so that alerts and dialogs wear them too. Buttons are drawn
// by the style, not by style sheets: a style sheet would take the drawing
// away from the proxy and would have to be rebuilt at every change of scheme.
class KestrinStyle : public QProxyStyle {
    Q_OBJECT

public:
    KestrinStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    QPalette standardPalette() const override;

    using QProxyStyle::polish;
    void polish(QWidget* widget) override;

private:
    void drawMenuItem(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const;
};

namespace Kestrin {

// Sets KestrinStyle on the application, starts following the desktop's
// light or dark setting, keeps every window's palette in step with its
// scheme, and shows the keyboard's focus (focus_ring.h). Called once at
// start-up, after the application object exists.
void installStyle();

}  // namespace Kestrin
