#pragma once

#include <QRect>
#include <QWidget>

#include <optional>

// A numbered line of a list: the number ("%02d"), a column of title and
// wrapping detail, and an optional value at the right, all standing on the
// title's first baseline. A hairline of rule lies over the row's top edge
// without adding height, so a list of rows has a line above each row and
// none below the last. Assistive technology reads the title as its name
// and the value as its value.
class KestrinIndexRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int numberWidth = 26;
    static constexpr int spacing = 18;
    static constexpr int minimumGap = 16;
    static constexpr int lineSpacing = 3;
    static constexpr int verticalPadding = 12;

    KestrinIndexRow(int index, const QString& title, const QString& detail, std::optional<QString> value,
                    QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const std::optional<QString>& value() const { return value_; }
    // Shows `value` at the right (none: no value) and lays the row out again.
    void setValue(std::optional<QString> value);

    // Where everything stands at one width.
    struct Layout {
        QRect number;
        QRect title;
        QRect detail;
        std::optional<QRect> value;
        int baseline = 0;  // the shared first baseline, from the row's top
        int height = 0;
    };
    Layout layoutFor(int width) const;

    // 7 gives "07", 123 gives "123".
    static QString numberText(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layoutFor(width).height; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int index_;
    QString title_;
    QString detail_;
    std::optional<QString> value_;
};
