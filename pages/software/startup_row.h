#pragma once

#include "services/startup_record.h"

#include <QWidget>

class ElidedText;
class KestrinText;
class QPushButton;
class Workspace;

// One row of the Startup list: the label with its "Program not found" flag
// over the scope and program, then "Reveal" and, for the user's own agents,
// "Move to Trash". Rows are recycled: `display` puts another record into
// one. Its accessible name is the record's label.
class StartupRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 62;  // 12 points above and below a button

    explicit StartupRow(Workspace& workspace, QWidget* parent = nullptr);

    // `itemName` is what its buttons are named after (StartupList::itemNames).
    void display(const StartupRecord& record, bool programMissing, const QString& itemName);
    void setBusy(bool busy);

    const StartupRecord& record() const { return record_; }
    KestrinText* missingFlag() const { return missing_; }
    QPushButton* revealButton() const { return reveal_; }
    QPushButton* trashButton() const { return trash_; }

private:
    Workspace& workspace_;
    StartupRecord record_;
    ElidedText* label_;
    KestrinText* missing_;
    ElidedText* detail_;
    QPushButton* reveal_;
    QPushButton* trash_;
};
