#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A home folder inside a fresh temporary directory, made the process's HOME
// for the fixture's life. It refuses to exist when the home it would set
// does not lie inside that directory, so no test can reach the real home.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The canonical home path.
    const QString& path() const { return home_; }
    // The temporary directory that holds the home (and room for fixtures
    // outside it, such as a system root).
    const QString& root() const { return root_; }
    // A path under the home: `relative` without a leading slash.
    QString file(const QString& relative) const { return home_ + u'/' + relative; }

private:
    QTemporaryDir dir_;
    QString root_;
    QString home_;
    QByteArray previousHome_;
    bool hadHome_ = false;
};

// Aborts the test program when `path` does not lie inside the temporary
// directory: called before anything that removes or rewrites files.
void requireInsideTemp(const QString& path);

}  // namespace testsupport
