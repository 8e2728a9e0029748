/*
 * Loads the mark once at construction and draws it centred in whatever size the widget has; a
 * missing or unreadable image leaves the widget hidden with a zero size hint.
 */
#include "design/app_mark.h"

#include "platform/resource_bundle.h"

#include <QPainter>

AppMark::AppMark(QWidget* parent)
    : AppMark(platform::resourceFile(QStringLiteral("VelmoretMark"), QStringLiteral("png")), parent) {}

AppMark::AppMark(const QString& imageFile, QWidget* parent) : QWidget(parent) {
    if (!imageFile.isEmpty()) image_.load(imageFile);
    setAccessibleName(QStringLiteral("Velmoret"));
    if (image_.isNull()) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        hide();
    }
}

QSize AppMark::sizeHint() const { return image_.isNull() ? QSize(0, 0) : image_.size(); }

void AppMark::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    // A 200 by 100 image in a 100 by 100 widget becomes 100 by 50, drawn 25 down from the top.
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}
