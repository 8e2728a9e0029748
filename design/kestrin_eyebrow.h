#pragma once

#include "design/kestrin_text.h"

// The small upper-case heading above a section: "Geist Mono" 11 semibold in
// copy, at the leading edge of the full width, with 8 points below it.
class KestrinEyebrow : public KestrinText {
    Q_OBJECT

public:
    static constexpr int spaceBelow = 8;

    explicit KestrinEyebrow(const QString& text, QWidget* parent = nullptr);

    // The text as given, before it is set in capitals.
    const QString& givenText() const { return given_; }

private:
    QString given_;
};
