#pragma once

#include <QImage>
#include <QWidget>

// The product's mark, the image "VelmoretMark.png" of the resource bundle,
// scaled to fit the frame the caller gives it with its aspect kept. Without
// a readable image it is empty: hidden, so it takes no room in a layout.
class AppMark : public QWidget {
    Q_OBJECT

public:
    explicit AppMark(QWidget* parent = nullptr);
    // The mark read from `imageFile`; an empty path means no image.
    explicit AppMark(const QString& imageFile, QWidget* parent = nullptr);

    bool isEmpty() const { return image_.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};
