#pragma once

#include "platform/small_file.h"

#include <QString>

// Something that went wrong with a settings file and what was done about
// it, told once in the status line.
struct SettingsTrouble {
    enum class Kind {
        // Not read (not a regular file, unreadable, too large): the file is
        // left as it is and nothing is saved for the rest of the run, which
        // keeps the values read last (at start: the defaults).
        refused,
        // Held no settings at start: moved aside to `kept`, the domain
        // starting empty; or, with `kept` empty, left where it is and
        // nothing saved.
        damagedAtStart,
        // Damaged or cut to nothing while the window was open: written again
        // with the values read last and the change, a damaged one first
        // moved aside to `kept`.
        rewritten,
        // Damaged while the window was open and could not be moved aside:
        // left as it is, nothing saved from now on.
        notKept,
        // A change could not be written: the run keeps its values in memory
        // and saves nothing from now on.
        notSaved,
        // The legacy file was not read (as `refused`): nothing was copied
        // from it, and the next start tries again.
        legacyRefused,
    };

    Kind kind = Kind::refused;
    QString file;
    QString kept;
    platform::FileRefusal refusal;
    bool atStart = false;
};

// The status line's text for `trouble`.
QString settingsNotice(const SettingsTrouble& trouble);
