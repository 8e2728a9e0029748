// Runs one removal or move to the Trash in a process of its own, so that a
// test can run it inside a private mount namespace (unshare -m) with mounts
// of its making. Prints the outcome as one JSON line.

#include "platform/file_name.h"
#include "platform/item_removal.h"
#include "platform/trash.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>

namespace {

QString refusalText(platform::ItemRefusal refusal) {
    switch (refusal) {
    case platform::ItemRefusal::none: return QStringLiteral("none");
    case platform::ItemRefusal::changed: return QStringLiteral("changed");
    case platform::ItemRefusal::linked: return QStringLiteral("linked");
    case platform::ItemRefusal::mountPoint: return QStringLiteral("mountPoint");
    }
    return QString();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "remove") != 0 && std::strcmp(argv[1], "trash") != 0)) {
        std::fprintf(stderr, "usage: removal_helper remove|trash PATH\n");
        return 2;
    }
    const QString path = platform::fileNameText(QByteArray(argv[2]));
    QJsonObject result;
    if (std::strcmp(argv[1], "remove") == 0) {
        const platform::ItemOutcome outcome = platform::removeItem(path, std::nullopt);
        result = {{QStringLiteral("done"), outcome.done},
                  {QStringLiteral("refusal"), refusalText(outcome.refusal)},
                  {QStringLiteral("reason"), outcome.reason}};
    } else {
        const platform::TrashMove move = platform::moveToTrash(path);
        result = {{QStringLiteral("done"), move.moved},
                  {QStringLiteral("refusal"), refusalText(move.refusal)},
                  {QStringLiteral("reason"), move.error},
                  {QStringLiteral("location"), move.location}};
    }
    std::puts(QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
