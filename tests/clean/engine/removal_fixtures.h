#pragma once

// Fixtures shared by the removal tests: outside tools answered from
// fixture text, candidates made from fixture items, and the log read back.

#include "clean/engine/clean_records.h"
#include "platform/process.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace removaltest {

// Answers the outside tools from fixtures while alive, by the path the
// engine names them with; a tool without an answer fails to start.
class FakeTools {
public:
    FakeTools();
    ~FakeTools();
    FakeTools(const FakeTools&) = delete;
    FakeTools& operator=(const FakeTools&) = delete;

    void answer(const QString& program, const QByteArray& output, int status = 0);
    // The requests that reached `program`, in order.
    QList<platform::ProcessRequest> requestsTo(const QString& program) const;

private:
    QHash<QString, platform::ProcessResult> answers_;
    QList<platform::ProcessRequest> requests_;
};

// A candidate for the item at `path` with the identity it has now, 1000
// bytes, safe, in the app group.
CleanCandidate candidateFor(const QString& path, const QString& title,
                            const CleanRule::Validation& validation = CleanRule::File{});

// An application bundle with an information dictionary naming `identifier`.
void makeApp(const QString& bundle, const QString& identifier);

// The lines of the operations log, without their time stamps and run ids:
// "# start clean", "REMOVED /path (1 KB)", "# end clean, 2 items, 3 KB".
QStringList logLines();

}  // namespace removaltest
