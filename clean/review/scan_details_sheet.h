#pragma once

#include "clean/engine/clean_records.h"

#include <QDialog>
#include <QList>

class KestrinText;
class QPushButton;
class QVBoxLayout;

// The sheet over the review that lists what the scan could not read: the
// locations refused for want of access first, then the rest by reason. It
// copies the whole list and points to the access settings.
class ScanDetailsSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize sheetSize{560, 420};

    explicit ScanDetailsSheet(QWidget* parent = nullptr);

    // Shows the issues of the current report.
    void setIssues(const QList<CleanScanIssue>& issues);

    KestrinText* heading() const { return heading_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* accessButton() const { return access_; }
    // The card titles, top to bottom.
    QStringList cardTitles() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<CleanScanIssue> issues_;
    KestrinText* heading_;
    KestrinText* explanation_;
    QWidget* cards_;
    QVBoxLayout* cardColumn_;
    QPushButton* copy_;
    QPushButton* close_;
    QPushButton* access_;
};
