/*
 * Builds the closing text of a removal from its counts and failures, reading only the outcome's
 * own fields.
 */
#include "clean/engine/clean_removal.h"

#include "services/byte_count.h"

QString CleanOutcome::message(CleanRemoval mode) const {
    const qsizetype count = removed.size();
    QString text = QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
                   (mode == CleanRemoval::trash ? QStringLiteral(" moved to Trash.") : QStringLiteral(" deleted."));
    // Mode is not checked here; an empty or zero freed drops this sentence.
    if (freed && *freed >= 1) text += u' ' + ByteCount::file(*freed) + QStringLiteral(" reclaimed.");
    for (const QString& failure : failures) text += u'\n' + failure;
    return text;
}
