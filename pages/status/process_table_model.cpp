/*
 * Holds the rows already filtered and sorted by the panel and gives them to the view as text. Each
 * new list replaces the old one whole, and every cell is written by cellText when the view asks
 * for it.
 */
#include "pages/status/process_table_model.h"

#include "services/byte_count.h"

#include <QLocale>

ProcessTableModel::ProcessTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ProcessTableModel::setRows(QList<ProcessRow> rows) {
    // The swap has to stay between the two reset calls, so that views drop their old indexes and
    // read the row count afresh.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ProcessTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProcessTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

QString ProcessTableModel::cellText(const ProcessRow& row, Column column) {
    switch (column) {
    case name:
        return row.name;
    case memory:
        return ByteCount::file(row.memory);
    case cpu:
        return QLocale().toString(row.cpu, 'f', 1);
    case pid:
        return QString::number(row.pid);
    // This is the number of columns, not a column. It is listed so that the switch names every
    // enumerator, and it ends in an empty text.
    case columnCount_:
        break;
    }
    return {};
}

QVariant ProcessTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const auto column = static_cast<Column>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(rows_[index.row()], column);
    case Qt::TextAlignmentRole:
        return column == name ? int(Qt::AlignLeading | Qt::AlignVCenter) : int(Qt::AlignTrailing | Qt::AlignVCenter);
    default:
        return {};
    }
}
