#pragma once

#include "services/storage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Why a last check before a removal refused an item.
// `protected_` carries an underscore only because the plain word is taken by
// the language.
enum class StorageError { changed, protected_, inUse, tracked, secrets };

// The user-facing text of each refusal.
QString description(StorageError error);

// What a batch move to the Trash did.
struct OperationResult {
    int completed = 0;
    QStringList failures;  // one line per entry refused or failed, in entry order

    // The count with " item" or " items" and " moved to Trash.", then one
    // line per failure.
    QString message() const;
};

namespace Storage {

// The kind of removal a move to the Trash serves; each allows its own places.
enum class TrashMode { analysis, bundle, leftover, conversation };

// The Library folders, relative to the home folder, directly inside which
// leftover data may be moved.
const QStringList& leftoverRoots();

// Proves an entry again right before its move: still the item measured, not
// reached through a symbolic link, and where the mode may act. None when it
// may go; changed or protected otherwise. Reads the disk and the running
// applications; changes nothing.
std::optional<StorageError> validate(const DiskEntry& entry, TrashMode mode);

// Checks and moves each entry to the user's Trash in order; in mode bundle
// the first failure ends the batch. Never fails as a whole.
OperationResult trash(const QList<DiskEntry>& entries, TrashMode mode);

}  // namespace Storage
