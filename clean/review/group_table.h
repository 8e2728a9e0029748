/*
 * Shows one group at a time: sync receives the model and the group to show, and what the user does
 * in the rows comes back through the two signals.
 */
#pragma once

#include "clean/engine/clean_records.h"

#include <QWidget>

#include <memory>
#include <optional>

class CandidateList;
class CleanReviewModel;
class KestrinText;

// The table of the shown group: its name and description, the column
// header, then the rows.
class GroupTable : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnHeaderHeight = 30;

    explicit GroupTable(QWidget* parent = nullptr);

    void sync(std::shared_ptr<const CleanReviewModel> model, CleanGroup group);

    KestrinText* title() const { return title_; }
    CandidateList* list() const { return list_; }

signals:
    void toggled(const QString& url);
    void excluded(const QString& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KestrinText* title_;
    KestrinText* description_;
    CandidateList* list_;
    QWidget* header_;
    // Empty until the first sync, which therefore counts as a change of group.
    std::optional<CleanGroup> shown_;
};
