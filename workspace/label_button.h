#pragma once

#include <QPushButton>

// A push button in the window's outline look labelled with a text and a
// symbol side by side, or with the symbol alone, its title then being only
// its accessible name. The symbol follows the scheme's text colour.
class LabelButton : public QPushButton {
    Q_OBJECT

public:
    enum class Label { titleAndIcon, iconOnly };

    LabelButton(const QString& title, const QString& symbol, Label label = Label::titleAndIcon,
                QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintSymbol();

    QString symbol_;
};
