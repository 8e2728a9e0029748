#pragma once

#include "design/kestrin_tokens.h"

#include <QAbstractButton>

// A plain text button in the link colour, "Geist Mono" 12: no frame, no
// fill, the pointing hand over it. Its text is its accessible name.
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
