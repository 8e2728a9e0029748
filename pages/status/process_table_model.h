#pragma once

#include "services/process_table.h"

#include <QAbstractTableModel>
#include <QList>

// The rows the process table shows, in the order given: name, memory, CPU
// share and pid, as the table writes them.
class ProcessTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { name, memory, cpu, pid, columnCount_ };

    explicit ProcessTableModel(QObject* parent = nullptr);

    void setRows(QList<ProcessRow> rows);
    const QList<ProcessRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The text of one cell: the file-style byte count of the memory, the CPU
    // share with one fraction digit in the user's locale, the pid in decimal.
    static QString cellText(const ProcessRow& row, Column column);

private:
    QList<ProcessRow> rows_;
};
