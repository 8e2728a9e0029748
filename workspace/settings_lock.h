#pragma once

#include "platform/small_file.h"

#include <QLockFile>
#include <QString>

#include <optional>

// The lock that every change of a settings file is made under: "NAME.lock"
// beside it, as QLockFile keeps it, so that two windows never write the
// file at once.
//
// What stands at the lock's name is looked at before anything opens it: a
// pipe, a device or a folder there (links followed) is a lock that cannot
// be had, and nothing waits on it. A lock whose holder is gone (its process
// ended, or another machine's lock left long ago, as QLockFile judges) is
// removed whoever owns it, when the folder allows; a lock that a live
// process holds is never broken.
class SettingsLock {
public:
    enum class Failure {
        none,
        // Another window held it for the whole wait.
        busy,
        // Not a regular file at the lock's name.
        notRegular,
        // Left by a process that has ended, and could not be removed.
        staleKept,
        // Could not be made in the folder.
        notMade,
    };

    explicit SettingsLock(const QString& file);
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    // Takes the lock, waiting at most `milliseconds` for another window to
    // end its write. False, with `failure()` saying why, when it was not had.
    bool take(int milliseconds);

    Failure failure() const { return failure_; }
    // Why it was not had, in words that follow "could not be written: ".
    QString failureText() const;
    const QString& path() const { return path_; }

private:
    // The stamp of the lock at the name when it was left by a holder that
    // is gone, so that only that file is removed; none otherwise.
    std::optional<platform::FileStamp> leftByAHolderGone() const;

    QString path_;
    QLockFile lock_;
    Failure failure_ = Failure::none;
};
