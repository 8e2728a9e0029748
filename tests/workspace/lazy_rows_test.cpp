#include "workspace/lazy_rows.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// A list taller than a widget may be (16,777,215 pixels) keeps every row
// within reach: scrolled to the end, its last row is in view, and the rows
// in view stand one pitch apart wherever the list is.
TEST(LazyRows, AListTallerThanAWidgetMayBeReachesItsLastRow) {
    constexpr qsizetype kCount = 1'000'000;
    constexpr int kHeight = 38;
    constexpr int kSpacing = 10;
    QScrollArea area;
    auto* rows = new LazyRows(
        kHeight, [](qsizetype index) { return new QLabel(QString::number(index)); },
        [](QWidget* row, qsizetype index) { static_cast<QLabel*>(row)->setText(QString::number(index)); });
    rows->setSpacing(kSpacing);
    area.setWidget(rows);
    area.setWidgetResizable(true);
    area.resize(400, 480);
    area.show();
    rows->reset(kCount);
    QApplication::processEvents();

    const auto shownIndices = [&] {
        QList<qsizetype> shown;
        const QRect view(rows->mapFrom(area.viewport(), QPoint(0, 0)), area.viewport()->size());
        for (const auto& [index, row] : rows->rows()) {
            if (row->geometry().intersects(view)) shown.append(index);
            EXPECT_EQ(static_cast<QLabel*>(row)->text(), QString::number(index));
        }
        return shown;
    };
    for (const double at : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(at);
        QScrollBar* bar = area.verticalScrollBar();
        bar->setValue(int(bar->maximum() * at));
        QApplication::processEvents();
        const QList<qsizetype> shown = shownIndices();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_NEAR(double(shown.front()), at * double(kCount), 20.0);
        if (at == 1.0) {
            EXPECT_EQ(shown.back(), kCount - 1);
        }
        for (qsizetype i = 1; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i], shown[i - 1] + 1);
            EXPECT_EQ(rows->rows().at(shown[i])->y() - rows->rows().at(shown[i - 1])->y(), kHeight + kSpacing);
        }
    }
}

}  // namespace
