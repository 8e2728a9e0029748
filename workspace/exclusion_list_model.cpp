/*
 * Turns the workspace's exclusion entries into a flat list of text rows. The workspace is the only
 * source: a reload replaces every row inside one model reset, and remove() writes to the workspace
 * without touching the rows itself.
 */
#include "workspace/exclusion_list_model.h"

#include "workspace/workspace_state.h"

ExclusionListModel::ExclusionListModel(Workspace& workspace, QObject* parent)
    : QAbstractListModel(parent), workspace_(workspace) {
    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::exclusionJSON && following_) reload();
    });
    reload();
}

void ExclusionListModel::setFollowing(bool following) {
    // Another window may have changed the stored list meanwhile, unheard:
    // it is read again whenever the panel comes back into sight.
    const bool resumed = following && !following_;
    following_ = following;
    if (resumed) reload();
}

void ExclusionListModel::reload() {
    beginResetModel();
    entries_ = workspace_.exclusionEntries();
    endResetModel();
}

void ExclusionListModel::remove(int row) {
    if (row < 0 || row >= entries_.size()) return;
    // The entry is a view into entries_, which a reload during this call would replace, so its
    // text is copied out first.
    workspace_.removeExclusion(entries_[row].toString());
}

int ExclusionListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant ExclusionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    if (role == Qt::DisplayRole) return entries_[index.row()].toString();
    return {};
}
