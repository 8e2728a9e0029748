#include "pages/software/package_upgrade.h"

#include "pages/software/software_actions.h"
#include "pages/software/text_tail.h"
#include "workspace/review.h"
#include "workspace/workspace_state.h"

QString updateVersionLine(const PackageUpdate& update) {
    return update.installedVersions.join(QStringLiteral(", ")) + QStringLiteral(" → ") + update.currentVersion;
}

bool offersUpdate(const PackageUpdate& update) { return !update.pinned; }

bool canReviewUpdate(const PackageUpdate& update, bool busy) {
    return offersUpdate(update) && !busy && PackageUpdates::isValidName(update.name);
}

QString upgradeStatus(const SystemCommand::Output& output, const QString& name) {
    if (!output.text.isEmpty()) return lastCharacters(output.text, kUpgradeOutputTail);
    // A failure that printed nothing still has to read as one.
    if (output.status != 0) return QStringLiteral("Homebrew could not update ") + name + u'.';
    return QStringLiteral("Homebrew updated ") + name + u'.';
}

void SoftwareActions::upgrade(const PackageUpdate& package, const QString& kind) {
    Workspace& ws = workspace_;
    const std::optional<QString> brew = SystemCommand::homebrew();
    if (!brew) return;
    if (!offersUpdate(package) || !PackageUpdates::isValidName(package.name)) return;
    // Only the two kinds Homebrew knows ever reach its command line.
    if (kind != PackageKind::formula && kind != PackageKind::cask) return;
    const QString name = package.name;
    ws.pending.set(Review::make(
        QStringLiteral("Update ") + name + u'?',
        QStringLiteral("Homebrew may download dependencies or ask you to finish an installer in Terminal."),
        QStringLiteral("Update"), [&ws, path = *brew, kind, name] {
            // No time-out: an upgrade may take as long as its downloads and
            // builds, and it holds the one job slot until brew exits.
            ws.doWork([path, kind, name] { return SystemCommand::run(path, {QStringLiteral("upgrade"), kind, name}); },
                      [&ws, kind, name](const SystemCommand::Output& output) {
                          if (output.status == 0 && ws.packageUpdates()) {
                              PackageUpdates updates = *ws.packageUpdates();
                              updates.remove(name, kind);
                              ws.packageUpdates.set(std::move(updates));
                          }
                          ws.statusLine.set(upgradeStatus(output, name));
                      });
        }));
}
