// velmoret-mark --out FILE [--size PIXELS]
//
// Draws the product mark, "VelmoretMark.png" of the resource bundle, from
// the design tokens: a cube of three-by-three cells standing on the blue
// panel, its top lit in paper with one orange cell, its sides in tint and
// link blue. The bundled file is this tool's output at the default size.

#include "design/kestrin_tokens.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kDefaultSize = 512;
constexpr int kCells = 3;

// A parallelogram face given by a corner and its two edges.
struct Face {
    QPointF origin;
    QPointF across;
    QPointF down;
    QPointF at(double u, double v) const { return origin + across * u + down * v; }
    QPolygonF cell(double u0, double v0, double u1, double v1) const {
        return QPolygonF({at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)});
    }
};

void paintFace(QPainter& painter, const Face& face, const QColor& fill, const QColor& line, double lineWidth,
               const QColor& accent = QColor()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPolygon(face.cell(0, 0, 1, 1));
    if (accent.isValid()) {
        // The cell at the front corner, lit in the colour of the main action.
        const double last = static_cast<double>(kCells - 1) / kCells;
        painter.setBrush(accent);
        painter.drawPolygon(face.cell(last, last, 1, 1));
    }
    painter.setPen(QPen(line, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i < kCells; ++i) {
        const double t = static_cast<double>(i) / kCells;
        painter.drawLine(face.at(t, 0), face.at(t, 1));
        painter.drawLine(face.at(0, t), face.at(1, t));
    }
    painter.drawPolygon(face.cell(0, 0, 1, 1));
}

QImage drawMark(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Kestrin::blue());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // An isometric cube around the image's centre; `centre` is the corner
    // where its three visible faces meet.
    const double edge = size * 0.34;
    const double slant = edge * std::cos(M_PI / 6);
    const QPointF centre(size / 2.0, size / 2.0);
    const QPointF right(slant, edge / 2);
    const QPointF left(-slant, edge / 2);
    const QPointF up(0, -edge);

    const Face topFace{centre + up, right, left};
    const Face leftFace{centre + up + left, right, -up};
    const Face rightFace{centre, up + right, -up};
    const QColor line = Kestrin::blue();
    const double lineWidth = size / 64.0;

    paintFace(painter, leftFace, Kestrin::tint(), line, lineWidth);
    paintFace(painter, rightFace, Kestrin::link(Kestrin::Scheme::dark), line, lineWidth);
    paintFace(painter, topFace, Kestrin::paper(), line, lineWidth, Kestrin::orange());
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // The mark is drawn into an image; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the Velmoret mark."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The PNG file to write."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Side in pixels."),
                                        QStringLiteral("PIXELS"), QString::number(kDefaultSize));
    parser.addOption(out);
    parser.addOption(sizeOption);
    parser.process(app);

    bool ok = false;
    const int size = parser.value(sizeOption).toInt(&ok);
    if (!parser.isSet(out) || !ok || size < 16) {
        std::fprintf(stderr, "usage: velmoret-mark --out FILE [--size PIXELS]\n");
        return 2;
    }
    if (!drawMark(size).save(parser.value(out), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value(out)));
        return 1;
    }
    return 0;
}
