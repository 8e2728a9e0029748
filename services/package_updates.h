#pragma once

#include "services/system_command.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One outdated Homebrew package, identified by its name.
struct PackageUpdate {
    QString name;
    QStringList installedVersions;
    QString currentVersion;
    bool pinned = false;

    friend bool operator==(const PackageUpdate&, const PackageUpdate&) = default;
};

// What `brew outdated --json=v2` reports: the outdated formulae and casks.
struct PackageUpdates {
    QList<PackageUpdate> formulae;
    QList<PackageUpdate> casks;

    struct Loaded;

    // Asks `brew` which packages are outdated. Blocks for up to 300 seconds,
    // after which brew is ended and the check fails; never called on the
    // GUI thread.
    static Loaded load(const QString& brew);

    // The answer of one finished `brew outdated` run: an error for a failed
    // run, the list otherwise. Anything printed around the JSON object is
    // passed over.
    static Loaded fromOutput(const SystemCommand::Output& output);

    // The strict decoding of the JSON object itself.
    static Loaded decode(const QByteArray& json);

    // Drops every entry named `name` from the formulae when `kind` is
    // "--formula", from the casks otherwise; the rest keep their order.
    void remove(const QString& name, const QString& kind);

    // Whether `name` may stand as a package in a `brew` command line: it can
    // never be read as an option or as a path.
    static bool isValidName(const QString& name);

    friend bool operator==(const PackageUpdates&, const PackageUpdates&) = default;
};

// Either the updates or the description of why they could not be had.
struct PackageUpdates::Loaded {
    std::optional<PackageUpdates> updates;
    QString error;  // shown to the user as it stands; empty on success
};
