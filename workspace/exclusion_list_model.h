#pragma once

#include "workspace/exclusion_text.h"

#include <QAbstractListModel>

class Workspace;

// The "Never clean" entries as the panel lists them: the stored list in its
// order, one row per entry, read again whenever the stored list changes.
// While paused (its panel out of sight) changes are not followed, and the
// list is read once when the model follows again, whatever changed it, this
// window or another: the Clean page can add entry after entry without a
// hidden panel reading a long list each time.
class ExclusionListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ExclusionListModel(Workspace& workspace, QObject* parent = nullptr);

    void setFollowing(bool following);

    const ExclusionText::Entries& entries() const { return entries_; }
    // Stores the list without the entry at `row`.
    void remove(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void reload();

    Workspace& workspace_;
    ExclusionText::Entries entries_;
    bool following_ = true;
};
