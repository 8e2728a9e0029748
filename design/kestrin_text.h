#pragma once

#include "design/kestrin_tokens.h"

#include <QFont>
#include <QWidget>

// A plain text in one font and one colour token, resolved when painted.
// Set at the leading edge from the top; either one line, or wrapped onto as
// many lines as the width needs (with height for width, so a layout never
// cuts it short). The text is always plain: no markup, no mnemonics.
class KestrinText : public QWidget {
    Q_OBJECT

public:
    KestrinText(const QString& text, const QFont& font, Kestrin::ColorToken colour, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);

    void setWrapping(bool wrapping);
    bool wrapping() const { return wrapping_; }

    // At most this many lines when wrapping (0: no limit); later lines are cut.
    void setMaximumLines(int lines);

    // Extra points between wrapped lines, beyond the font's own line spacing.
    void setLineGap(int gap);

    // A wrapped word longer than the line (a long file name) is broken
    // inside it rather than running past the edge.
    void setBreakingLongWords(bool breaking);

    void setColour(Kestrin::ColorToken colour);

    // A heading is announced as one to assistive technology.
    void setHeading(bool heading) { heading_ = heading; }
    bool isHeading() const { return heading_; }

    // The first baseline, from the widget's top.
    int firstBaseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrapping_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int textFlags() const;
    // Whether the text is laid out line by line by wrappedLines.
    bool layoutByLines() const { return wrapping_ && (lineGap_ > 0 || breakingLongWords_); }
    int linesHeight(int width) const;
    // The text broken into lines `width` wide, at most the maximum number.
    QStringList wrappedLines(int width) const;

    QString text_;
    Kestrin::ColorToken colour_;
    bool wrapping_ = false;
    int maximumLines_ = 0;
    int lineGap_ = 0;
    bool breakingLongWords_ = false;
    bool heading_ = false;
};
