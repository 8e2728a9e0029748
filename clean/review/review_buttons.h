#pragma once

#include "design/kestrin_tokens.h"

#include <QAbstractButton>
#include <QFont>
#include <QString>

// The review's own plain buttons: no frame or fill of their own, the whole
// rectangle clickable. What they announce is set apart from what they show.
class ReviewButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ReviewButton(QWidget* parent = nullptr);

    // The accessibility value ("2 of 3 selected"); empty for none.
    const QString& accessibleValue() const { return value_; }
    void setAccessibleValue(const QString& value);
    // Carries the selected trait while set.
    bool selectedTrait() const { return selected_; }
    void setSelectedTrait(bool selected);

private:
    QString value_;
    bool selected_ = false;
};

// A text button drawn as text alone, optionally led by a symbol: the back
// button and "Show locations".
class PlainTextButton : public ReviewButton {
    Q_OBJECT

public:
    PlainTextButton(const QString& text, const QFont& font, Kestrin::ColorToken colour, const QString& symbol = {},
                    QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kestrin::ColorToken colour_;
    QString symbol_;
};

// One selection preset of the footer: its title upper-cased, in the link
// colour, or in the text colour over an orange bar while active.
class PresetButton : public ReviewButton {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 32;
    static constexpr int buttonHeight = 40;
    static constexpr int barHeight = 2;
    static constexpr int barRaise = 8;

    // `label` is what assistive technology reads, `title` what is shown.
    PresetButton(const QString& label, const QString& title, QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    // Active presets are highlighted, selected and disabled.
    void setActive(bool active);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool active_ = false;
};
