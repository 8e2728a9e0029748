#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace gallery {

// One picture of the gallery: what it shows, and how to build its content.
// The content is built once per scheme inside a window that carries that
// scheme; a fixed size, when given, is the window's size.
struct Scene {
    QString name;
    std::function<QWidget*()> build;
    QSize size;
};

std::vector<Scene> scenes();

}  // namespace gallery
