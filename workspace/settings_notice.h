#pragma once

#include "platform/small_file.h"

#include <QString>

// Something that went wrong with a settings file and what was done about
// it, told once in the status line.
struct SettingsTrouble {
    enum class Kind {
        // Not read (not a regular file, unreadable, too large): the file is
        // left as it is and read again once it can be; until then reads keep
        // the values read last (at start: the defaults), entries added to
        // "Never clean" are kept in this window, unsaved, and no other
        // change can be made.
        refused,
        // Held no settings at start: a copy kept as `kept`, the domain
        // starting empty; or, with `kept` empty, no copy could be kept, and
        // until one can be, entries added to "Never clean" are kept in this
        // window and no other change can be made.
        damagedAtStart,
        // Damaged or cut to nothing while the window was open: written again
        // with the values read last and the change, a copy of a damaged one
        // first kept as `kept`.
        rewritten,
        // Damaged while the window was open and no copy of it could be
        // kept: left as it is, the entry added kept in this window.
        notKept,
        // A change could not be written (`why`). Given back for any change;
        // told only for an entry added to a list, which is kept in this
        // window and saved with the next change.
        notSaved,
        // The changes kept in this window have been saved since.
        saved,
        // A change was saved, but the disk reported an error (`why`) as the
        // folder was synced after the rename: it may not survive a power
        // cut.
        savedUnsynced,
        // The window quits with changes that could not be saved (`why`).
        lostAtQuit,
        // The value of `key` could not be changed now (`why`, as
        // changeFailure() gives it): it is as the file holds it.
        notChanged,
        // `entry` could not be taken out of the list `list` now (`why`, as
        // changeFailure() gives it): the list is as it was.
        notRemoved,
        // The whole list `list` could not be stored now (`why`): it is as
        // it was.
        listNotStored,
        // The legacy file was not read (as `refused`): nothing was copied
        // from it, and the next start tries again.
        legacyRefused,
        // The legacy settings were read but the settings file could not be
        // written (`why`): nothing was copied, and the next start tries again.
        legacyNotCopied,
    };

    Kind kind = Kind::refused;
    QString file;
    QString kept;
    platform::FileRefusal refusal;
    // Why a change was not saved, in words that follow "could not be written: ".
    QString why;
    // The setting, the list's name and the entry that a change was about.
    QString key;
    QString list;
    QString entry;
    bool atStart = false;
};

// The status line's text for `trouble`.
QString settingsNotice(const SettingsTrouble& trouble);

// Why a change that is not kept could not be saved for `trouble`, the file
// named: "the settings file … could not be written (…)".
QString changeFailure(const SettingsTrouble& trouble);

// Why a change was not saved for `trouble`, in a few words ("its lock file
// … is not a regular file"), for the notice given when the window quits.
QString unsavedReason(const SettingsTrouble& trouble);
