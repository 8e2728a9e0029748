#pragma once

#include "services/storage.h"

#include <QWidget>

class ElidedText;
class KestrinText;
class SymbolView;

// A measured entry on one line: its symbol, name over its second line, and
// its size. A list that keeps its rows as it scrolls points one at another
// entry with setEntry. Clicks pass through to the button around it.
class EntryLabel : public QWidget {
    Q_OBJECT

public:
    explicit EntryLabel(const DiskEntry& entry, QWidget* parent = nullptr);

    void setEntry(const DiskEntry& entry);

private:
    SymbolView* symbol_;
    ElidedText* name_;
    ElidedText* second_;
    KestrinText* size_;
};
