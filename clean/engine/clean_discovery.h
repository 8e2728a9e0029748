#pragma once

// The record one discovery probe fills. `add` is the one gate through which a
// found item becomes a rule, and `children` the one way probes list folders.

#include "clean/engine/clean_records.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace CleanScanner {

// An absolute path, told apart from a home-relative one where a member
// takes either.
struct FileURL {
    QString path;
};

// Owned by one probe run on one thread; never shared, so never locked.
struct Discovery {
    QList<CleanRule> rules;           // in the order they were added
    QList<CleanScanIssue> issues;     // in the order met
    bool projectScanLimited = false;  // the project walk stopped at one of its limits
    QSet<QString> seen;               // the paths of the rules recorded so far

    // Records a rule for the item at `relativePath` under the home folder
    // ("." and ".." resolved), unless the item is missing, is neither a
    // folder nor a regular file, is reached through a symbolic link, was
    // recorded already, or lies below an item recorded already. Whether a
    // rule was recorded; nothing changes when not.
    bool add(const QString& relativePath, const QString& title, CleanGroup group, CleanSafety safety,
             const std::optional<QString>& bundle = std::nullopt, const std::optional<QString>& type = std::nullopt,
             const CleanRule::Validation& validation = CleanRule::File{});
    // The same for an absolute path.
    bool add(const FileURL& url, const QString& title, CleanGroup group, CleanSafety safety,
             const std::optional<QString>& bundle = std::nullopt, const std::optional<QString>& type = std::nullopt,
             const CleanRule::Validation& validation = CleanRule::File{});

    // The entries of the folder at `relativePath` under the home folder, as
    // absolute paths in no particular order, hidden names left out, nothing
    // below them. Empty for anything but a folder and for a folder reached
    // through a symbolic link; a folder that cannot be listed also adds one
    // "List directory" issue.
    QStringList children(const QString& relativePath);
    // The same for an absolute path.
    QStringList children(const FileURL& url);
};

}  // namespace CleanScanner
