#include "workspace/page_blocks.h"

#include "platform/file_identity.h"
#include "platform/file_name.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace {

std::function<void(const QString&)>& revealer() {
    static std::function<void(const QString&)> replacement;
    return replacement;
}

// Without a file manager that can select an item, its folder is opened.
void openFolderOf(const QString& path) { PageBlocks::openFolder(QFileInfo(path).absolutePath()); }

}  // namespace

namespace PageBlocks {

bool openFolder(const QString& folder) {
    // Made from the path's bytes: QUrl::fromLocalFile would turn those of a
    // name that is not UTF-8 into "?".
    return QDesktopServices::openUrl(QUrl::fromEncoded(platform::fileUri(folder).toLatin1()));
}

void reveal(const QString& path) {
    if (revealer()) {
        revealer()(path);
        return;
    }
    if (!FileIdentity::read(path)) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{platform::fileUri(path)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* finished) {
        if (finished->isError()) openFolderOf(path);
        finished->deleteLater();
    });
}

}  // namespace PageBlocks

namespace PageBlocksTesting {

void setRevealer(std::function<void(const QString& path)> replacement) { revealer() = std::move(replacement); }

}  // namespace PageBlocksTesting
