#pragma once

#include "design/kestrin_scene.h"

#include <QColor>
#include <QImage>

#include <vector>

class QPainter;
class QTransform;

// The stage's pixel band: fifteen rows of the fixed pattern with the live
// sparkles over it. The pattern changes only with the band's width and first
// column, so it is drawn once into an image at the screen's pixel density
// and laid under the sparkles on every paint.
class KestrinBand {
public:
    static constexpr int cell = 8;
    static constexpr int height = KestrinScene::bandRows * cell;

    // Paints the band with its top-left corner at (0, top): the pattern of
    // `columns` columns from pattern column `first`, then one square per
    // sparkle, flashing to `flash` on a blue cell and to blue on an empty one.
    void paint(QPainter& painter, int top, int columns, int first, const std::vector<KestrinScene::Mix>& mixes,
               const QColor& flash);

    // The pattern alone, filled with antialiasing as one path, so that the
    // cells meet without seams wherever they fall; what the cached image
    // must reproduce.
    static void paintPatternSmooth(QPainter& painter, int columns, int first);

    // The pattern as one fill per run of blue cells, antialiasing off: the
    // same pixels wherever the cells fall on whole device pixels.
    static void paintPatternRuns(QPainter& painter, int columns, int first);

    // Whether cells of band coordinates drawn through `device` (band to
    // device pixels) have their edges on whole device pixels.
    static bool cellsOnWholePixels(const QTransform& device);

    // The square of band cell `number` in band coordinates; empty for a cell
    // below the last row.
    static QRect cellRect(int number, int columns);

private:
    const QImage& pattern(int columns, int first, double ratio);

    QImage image_;
    int imageColumns_ = -1;
    int imageFirst_ = 0;
    double imageRatio_ = 0;
};
