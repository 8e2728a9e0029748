// velmoret-pixel-diff BEFORE AFTER
//
// Compares two renders pixel by pixel: two PNG files, or two folders, in
// which case every PNG of BEFORE is compared with the file of the same name
// in AFTER. Prints one line per picture, "same NAME" or "differs NAME: ..."
// with the count of differing pixels, their bounding box and the largest
// channel difference, and a last line with the totals. Exits 0 when every
// picture is identical, 1 when any differs or is missing, 2 on bad usage.
// Used to show that a change of how something is painted left its look
// exactly as it was.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Difference {
    long pixels = 0;
    QRect box;
    int largest = 0;
};

Difference compare(const QImage& before, const QImage& after) {
    Difference d;
    for (int y = 0; y < before.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < before.width(); ++x) {
            if (a[x] == b[x]) continue;
            ++d.pixels;
            d.box |= QRect(x, y, 1, 1);
            d.largest = std::max({d.largest, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                  std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
        }
    }
    return d;
}

// Whether the two files hold the same picture; says how they differ if not.
bool same(const QString& name, const QString& beforePath, const QString& afterPath) {
    const QByteArray label = name.toUtf8();
    QImage before(beforePath);
    QImage after(afterPath);
    if (before.isNull() || after.isNull()) {
        std::printf("differs %s: %s cannot be read\n", label.constData(),
                    qPrintable(before.isNull() ? beforePath : afterPath));
        return false;
    }
    if (before.size() != after.size()) {
        std::printf("differs %s: %dx%d against %dx%d\n", label.constData(), before.width(), before.height(),
                    after.width(), after.height());
        return false;
    }
    before = before.convertToFormat(QImage::Format_ARGB32);
    after = after.convertToFormat(QImage::Format_ARGB32);
    const Difference d = compare(before, after);
    if (d.pixels == 0) {
        std::printf("same %s (%dx%d)\n", label.constData(), before.width(), before.height());
        return true;
    }
    std::printf("differs %s: %ld pixels in %dx%d at (%d, %d), largest channel difference %d\n", label.constData(),
                d.pixels, d.box.width(), d.box.height(), d.box.x(), d.box.y(), d.largest);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmoret-pixel-diff BEFORE AFTER (two PNG files or two folders)\n");
        return 2;
    }
    const QString before = QString::fromLocal8Bit(argv[1]);
    const QString after = QString::fromLocal8Bit(argv[2]);
    const QFileInfo beforeInfo(before);
    const QFileInfo afterInfo(after);
    if (beforeInfo.isFile() && afterInfo.isFile()) return same(beforeInfo.fileName(), before, after) ? 0 : 1;
    if (!beforeInfo.isDir() || !afterInfo.isDir()) {
        std::fprintf(stderr, "velmoret-pixel-diff: give two PNG files or two folders\n");
        return 2;
    }
    const QStringList names = QDir(before).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    int differing = 0;
    for (const QString& name : names) {
        const QString afterPath = QDir(after).filePath(name);
        if (!QFileInfo(afterPath).isFile()) {
            std::printf("differs %s: missing from %s\n", qPrintable(name), qPrintable(after));
            ++differing;
            continue;
        }
        if (!same(name, QDir(before).filePath(name), afterPath)) ++differing;
    }
    std::printf("%lld pictures, %d differ\n", static_cast<long long>(names.size()), differing);
    return names.isEmpty() || differing > 0 ? 1 : 0;
}
