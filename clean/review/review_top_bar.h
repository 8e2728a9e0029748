#pragma once

#include "clean/engine/clean_records.h"

#include <QList>
#include <QWidget>

class CleanReviewModel;
class ElidedText;
class KestrinText;
class OpenAppsButton;
class QBoxLayout;
class PlainTextButton;
class QMenu;
class QPushButton;

// The review's top bar: back to Clean, the title with the selection
// summary, the menu of open apps that hold caches, and "Scan again".
class ReviewTopBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 76;

    explicit ReviewTopBar(QWidget* parent = nullptr);

    void sync(const CleanReviewModel& model);

    PlainTextButton* backButton() const { return back_; }
    OpenAppsButton* openAppsButton() const { return apps_; }
    QPushButton* scanAgainButton() const { return scanAgain_; }

signals:
    void backClicked();
    void scanAgainClicked();
    void quitChosen(const CleanActiveApp& app);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitOpenApps();

    PlainTextButton* back_;
    KestrinText* title_;
    QWidget* summary_;
    QBoxLayout* titleBlock_;
    ElidedText* selected_;
    ElidedText* dot_;
    ElidedText* free_;
    OpenAppsButton* apps_;
    QMenu* appsMenu_;
    QPushButton* scanAgain_;
    QList<CleanActiveApp> shownApps_;
};
