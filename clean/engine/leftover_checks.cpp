/*
 * Decides from a name and from a date whether an item must be kept. The name is lowercased once
 * and compared with two fixed tables, first by how it starts and then by what it contains. The
 * date test reads the disk on each call, while the name test touches only memory.
 */
#include "clean/engine/leftover_checks.h"

#include "services/storage_listing.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace CleanScanner {

namespace {

// Entries must be lowercase, since they are compared with a lowercased identifier. The closing dot
// ends a name part: "com.apple." matches "com.apple.mail" but not "com.applesauce.mail". An entry
// without it also covers longer names, such as "org.pqrs.karabiner-elements".
const QStringList& protectedPrefixes() {
    static const QStringList prefixes{
        QStringLiteral("com.apple."),         QStringLiteral("org.cups."),        QStringLiteral("com.1password."),
        QStringLiteral("com.agilebits."),     QStringLiteral("com.lastpass."),    QStringLiteral("com.dashlane."),
        QStringLiteral("com.bitwarden."),     QStringLiteral("com.jetbrains."),   QStringLiteral("com.microsoft."),
        QStringLiteral("com.visualstudio."),  QStringLiteral("com.sublimetext."), QStringLiteral("com.sublimehq."),
        QStringLiteral("com.nssurge."),       QStringLiteral("com.v2ray."),       QStringLiteral("com.clash."),
        QStringLiteral("com.docker."),        QStringLiteral("com.getpostman."),  QStringLiteral("com.insomnia."),
        QStringLiteral("org.pqrs.karabiner"), QStringLiteral("com.openai.codex"), QStringLiteral("com.qx57."),
    };
    return prefixes;
}

// These match inside longer words too, so "ssh" also protects "com.example.sshfs"; a short new
// entry can hide many unrelated items.
const QStringList& protectedWords() {
    static const QStringList words{
        QStringLiteral("keychain"),  QStringLiteral("password"),    QStringLiteral("wallet"),
        QStringLiteral("tirnclone"), QStringLiteral("velmoret"),    QStringLiteral("tirnapp"),
        QStringLiteral("bitwarden"), QStringLiteral("lastpass"),    QStringLiteral("keepass"),
        QStringLiteral("dashlane"),  QStringLiteral("enpass"),      QStringLiteral("1password"),
        QStringLiteral("ssh"),       QStringLiteral("gpg"),         QStringLiteral("gnupg"),
        QStringLiteral("clash"),     QStringLiteral("inputmethod"), QStringLiteral("keyboard"),
        QStringLiteral("keylayout"),
    };
    return words;
}

}  // namespace

bool protectedIdentifier(const QString& identifier) {
    const QString lowered = identifier.toLower();
    for (const QString& prefix : protectedPrefixes()) {
        if (lowered.startsWith(prefix)) return true;
    }
    for (const QString& word : protectedWords()) {
        if (lowered.contains(word)) return true;
    }
    return false;
}

bool old(const QString& path, double days) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    // With 30 days the limit lies 2,592,000 seconds before now. A date in the future is never
    // below it, so such an item counts as recent.
    return Storage::modificationTime(st) < Storage::wallClockNow() - days * 86400.0;
}

}  // namespace CleanScanner
