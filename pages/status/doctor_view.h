#pragma once

#include "pages/status/doctor_report.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class Workspace;

// The inputs of the report as the workspace has them now.
DoctorInputs doctorInputs(const Workspace& workspace);

// The content of the Doctor sheet: the report (or a waiting line while
// there is no sample), "Refresh", "Copy Diagnostics" and "Done". It follows
// each published sample and each new Clean scan report.
class DoctorView : public QWidget {
    Q_OBJECT

public:
    explicit DoctorView(Workspace& workspace, QWidget* parent = nullptr);

    void redraw();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Workspace& workspace_;
    QPlainTextEdit* report_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* done_ = nullptr;
};
