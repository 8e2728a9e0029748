#pragma once

#include "design/kestrin_tokens.h"

#include <QFont>
#include <QList>
#include <QWidget>

#include <optional>

class KestrinText;

// A row with a 1-point rule along its top edge, as table rows and group
// headings have.
class RuledRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A text of the design's, named `name` for tests and assistive technology
// when the name is not empty.
KestrinText* namedText(const QString& name, const QString& content, const QFont& font, Kestrin::ColorToken colour);

// A line graph of a short series, drawn in the space it is given, silent to
// assistive technology.
class Sparkline : public QWidget {
    Q_OBJECT

public:
    static constexpr double lineWidth = 1.4;

    Sparkline(Kestrin::ColorToken tint, std::optional<double> maximum, QWidget* parent = nullptr);

    void setValues(const QList<double>& values);
    const QList<double>& values() const { return values_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kestrin::ColorToken tint_;
    std::optional<double> maximum_;
    QList<double> values_;
};

// A horizontal meter: a raised track across the whole width and, from the
// leading edge, a fill for the fraction (clamped to 0...1).
class MeterBar : public QWidget {
    Q_OBJECT

public:
    MeterBar(Kestrin::ColorToken colour, int height, QWidget* parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    void setColour(Kestrin::ColorToken colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kestrin::ColorToken colour_;
    double fraction_ = 0;
};

// One line of text that shrinks its font, down to `minimumScale` of its
// size, before it is cut at its end. Its accessible name is the whole text.
class FittingText : public QWidget {
    Q_OBJECT

public:
    FittingText(const QString& text, const QFont& font, Kestrin::ColorToken colour, double minimumScale,
                QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Kestrin::ColorToken colour_;
    double minimumScale_;
};
