// Qt's own floor for an animated header: a window of the app's default size,
// 1200 by 772, whose 300 by 300 child is filled with one solid colour on each
// tick of a 33 ms precise timer, nothing else drawn. What it costs is what any
// Qt window pays to put a header-sized square on screen thirty times a
// second: the timer, the repaint, the backing store and its flush to the X
// server. bench/hero-vs-floor runs it beside the app's animated header.

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class Square : public QWidget {
public:
    explicit Square(QWidget* parent) : QWidget(parent) {
        // It covers all of itself: nothing under it is painted again.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void tick() {
        light_ = !light_;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), light_ ? QColor(0x3D, 0x74, 0xFF) : QColor(0x15, 0x40, 0xE8));
    }

private:
    bool light_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmoret floor"));
    window.resize(1200, 772);
    auto* square = new Square(&window);
    // Where the header's cube stands in the default window.
    square->setGeometry(740, 110, 300, 300);

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(33);
    QObject::connect(&timer, &QTimer::timeout, square, &Square::tick);
    timer.start();

    window.show();
    return QApplication::exec();
}
