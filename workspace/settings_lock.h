#pragma once

#include <QString>

// The lock that every change of a settings file is made under: "NAME.lock"
// beside the file itself (the end of any links that lead to it, so that
// every window that reaches the file, by whatever name, takes the same
// lock). It is made and kept as QLockFile keeps its own: the holder's
// process id, the program's name and the machine's name, a line each, and
// a lock (flock) held on it for as long as it is had.
//
// Whatever stands at the lock's name is judged here, looked at about every
// tenth of a second and never read past its first few lines, so that no
// lock file, of whatever kind, size or owner, holds a change up longer
// than the wait:
// - a lock of a live holder is waited for, and never broken;
// - a lock whose holder is gone (its process ended, or a lock older than
//   the stale time: one not in the lock's form, too large or without a
//   process id, included) is removed whoever owns it, when the folder
//   allows and nobody holds it;
// - a link at the name is never followed: removed as a link once it is as
//   old as a stale lock, refused before;
// - a pipe, a device or a folder is refused at once;
// - a lock that cannot be read (another account's, kept from others)
//   cannot tell a live holder from a dead one: refused at once, unless it
//   is older than any write could last, when it is removed.
// A link or a lock that cannot be read has no flock of its own to keep two
// windows from removing it both, the second the lock the first made since:
// each is removed only under the guard "NAME.lock.guard" (see
// platform::removeUnderGuard), and the change is refused when the guard
// cannot be had within the wait.
class SettingsLock {
public:
    enum class Failure {
        none,
        // A live holder held it for the whole wait.
        busy,
        // Not a regular file at the lock's name (a link included).
        notRegular,
        // Left by a holder that is gone, and could not be removed.
        staleKept,
        // Could not be made in the folder (`error()`).
        notMade,
        // Could not be read (`error()`), so its holder could not be judged.
        unreadable,
        // Not in the lock's form and too recent to be judged stale.
        unjudged,
        // A link or an unreadable lock old enough to be removed was left:
        // another window held its guard for the whole wait.
        guardHeld,
        // Left as well: its guard is not a regular file, or could not be
        // made (`error()`).
        guardRefused,
    };

    // The lock of the settings file `file`, which the caller has followed
    // through its links.
    explicit SettingsLock(const QString& file);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    // Takes the lock, waiting at most `milliseconds` for another window to
    // end its write. False, with `failure()` saying why, when it was not had.
    bool take(int milliseconds);

    Failure failure() const { return failure_; }
    int error() const { return error_; }
    // Why it was not had, in words that follow "could not be written: ".
    QString failureText() const;
    const QString& path() const { return path_; }

private:
    // What one look at the name found, and what was done about it.
    enum class Step { taken, wait, again, refused };
    Step lookOnce();
    Step refuse(Failure failure, int error = 0);

    QString path_;
    int fd_ = -1;
    Failure failure_ = Failure::none;
    int error_ = 0;
    bool ofAnotherAccount_ = false;
};
