#include "tests/support/fixture_tree.h"

#include "tests/support/scoped_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A helper given a path outside the temporary directory stops the test
// program before it makes anything there, not even the parent folders.
TEST(FixtureTree, APathOutsideTheTemporaryDirectoryMakesNothing) {
    // The death tests fork, so the folder a helper would make shows here.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString base = QFileInfo(scratch.path()).canonicalFilePath();
    const QString temp = base + QStringLiteral("/temp");
    ASSERT_TRUE(QDir().mkpath(temp));
    const QString outside = base + QStringLiteral("/outside");
    const QString inside = temp + QStringLiteral("/file");
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
    };
    const Case cases[] = {
        {"writeFile", [](const QString& path) { testsupport::writeFile(path, "x"); }},
        {"writeSparseFile", [](const QString& path) { testsupport::writeSparseFile(path, 4096); }},
        {"writeAllocatedFile", [](const QString& path) { testsupport::writeAllocatedFile(path, 4096); }},
        {"makeHardLink", [&inside](const QString& path) { testsupport::makeHardLink(inside, path); }},
        {"makeSymlink", [&inside](const QString& path) { testsupport::makeSymlink(inside, path); }},
    };
    // Only the temporary directory's own folder stands between these paths.
    testsupport::ScopedEnvironment environment{"TMPDIR"};
    environment.set("TMPDIR", temp.toUtf8().constData());
    testsupport::writeFile(inside, "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.make(outside + QStringLiteral("/a/b/item")), "refusing a fixture outside");
        EXPECT_FALSE(QFileInfo::exists(outside)) << "a folder was made before the path was refused";
        QDir(outside).removeRecursively();
    }
}

}  // namespace
