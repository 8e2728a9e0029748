/*
 * Checks how project folders are searched for build output and dependency folders that can be
 * cleaned, and how one such folder is judged alone. Tests lay out files under a temporary home,
 * run discoverProjects on a root named relative to that home, and compare the rules, issues and
 * the limited flag it leaves in a Discovery. isProjectArtifact is asked separately, because it
 * must agree with what the walk reports. The fixture owns the home, so a test starts from an empty
 * tree and adds its folders before walking.
 */
#include "clean/engine/clean_probes.h"
#include "clean/engine/project_artifacts.h"
#include "clean/engine/project_roots.h"

#include "platform/cancellation.h"
#include "platform/directory_walk.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using CleanScanner::Discovery;
using testsupport::TempHome;

class ProjectProbe : public ::testing::Test {
protected:
    // The cancellation test installs a callback that captures its own local variables by
    // reference. Clearing it here keeps a later walk from calling into variables that are gone.
    void TearDown() override { platform::testing::clearWalkFaults(); }

    // Returns the absolute path, the same form a rule's url has, so a test can put it straight
    // into its expected set.
    QString folder(const QString& relative) {
        const QString path = home.file(relative);
        testsupport::makeFolder(path);
        return path;
    }
    void file(const QString& relative) { testsupport::writeFile(home.file(relative)); }

    // A set, because the order in which a walk meets folders depends on the file system and is not
    // part of what is checked.
    QSet<QString> found(const Discovery& discovery) {
        QSet<QString> paths;
        for (const CleanRule& rule : discovery.rules) paths.insert(rule.url);
        return paths;
    }

    // discoverProjects adds to the Discovery it is handed, so a fresh one is used for each walk
    // and results of two roots do not mix.
    Discovery walk(const QString& root) {
        Discovery discovery;
        CleanScanner::Probes::discoverProjects(discovery, root);
        return discovery;
    }

    TempHome home;
};

TEST_F(ProjectProbe, ADependencyFolderBesideItsManifestIsOneRule) {
    file(QStringLiteral("Developer/app/package.json"));
    // The inner node_modules lies inside the outer one and has no package.json beside it, so it
    // must not add a second rule.
    folder(QStringLiteral("Developer/app/node_modules/left-pad/node_modules"));

    const Discovery discovery = walk(QStringLiteral("Developer"));

    ASSERT_EQ(discovery.rules.size(), 1);
    // The whole rule is compared, not just its path: the title is the path shortened with "~", and
    // the project it carries is the folder holding the manifest, one level above the artifact.
    const CleanRule expected{home.file(QStringLiteral("Developer/app/node_modules")),
                             QStringLiteral("~/Developer/app/node_modules"),
                             CleanGroup::developer,
                             CleanSafety::review,
                             std::nullopt,
                             QStringLiteral("node_modules"),
                             CleanRule::Project{home.file(QStringLiteral("Developer/app"))}};
    EXPECT_EQ(discovery.rules[0], expected);
    EXPECT_FALSE(discovery.projectScanLimited);
    EXPECT_TRUE(discovery.issues.isEmpty());
}

TEST_F(ProjectProbe, EachArtifactNeedsTheMarkerItsNameCallsFor) {
    struct Case {
        const char* artifact;
        const char* marker;  // relative to the project folder; null for none
        bool found;
    };
    // The name alone is not enough, and neither is just any manifest: target counts beside pom.xml
    // or Cargo.toml but not beside package.json. A virtual environment is proved by a file inside
    // it, so .venv/pyvenv.cfg counts while pyvenv.cfg next to .venv does not.
    const Case cases[] = {
        {"target", "pom.xml", true},
        {"target", "Cargo.toml", true},
        {"target", "package.json", false},
        {".build", "Package.swift", true},
        {"dist", "package.json", true},
        {".svelte-kit", "package.json", true},
        {"vendor", "composer.json", true},
        {"vendor", "go.mod", false},
        {"Pods", "Podfile", true},
        {".venv", ".venv/pyvenv.cfg", true},
        {".venv", "pyvenv.cfg", false},
        {"venv", nullptr, false},
        {"__pycache__", "tox.ini", true},
        {".mypy_cache", "requirements.txt", true},
        {".dart_tool", "pubspec.yaml", true},
        {".gradle", "settings.gradle", true},
        {"build", "CMakeLists.txt", true},
        {"build", "go.mod", true},
        {"build", "Makefile", false},
        {"out", "package.json", false},
    };
    QSet<QString> expected;
    int index = 0;
    for (const Case& c : cases) {
        // Cases get separate projects, p0 to p19, so that the marker of one cannot vouch for the
        // artifact of another.
        const QString project = QStringLiteral("Projects/p%1").arg(index++);
        const QString artifact = folder(project + u'/' + QString::fromUtf8(c.artifact));
        // For ".venv/pyvenv.cfg" this writes into the artifact folder just made; the other markers
        // land beside the artifact.
        if (c.marker) file(project + u'/' + QString::fromUtf8(c.marker));
        if (c.found) expected.insert(artifact);
    }

    // One walk covers the whole table, and comparing sets catches a missing artifact as well as
    // one that should have been left out.
    EXPECT_EQ(found(walk(QStringLiteral("Projects"))), expected);
}

TEST_F(ProjectProbe, TheWalkStaysOutOfArtifactsRepositoriesLinksAndDepth) {
    // Inside an artifact that did not qualify: never entered.
    folder(QStringLiteral("Code/bare/node_modules/pkg/dist"));
    // Makes pkg/dist a valid artifact by itself. It would show up in the result if the walk went
    // into the bare node_modules, which has no manifest beside it.
    file(QStringLiteral("Code/bare/node_modules/pkg/package.json"));
    // Inside a qualifying one: no second rule.
    file(QStringLiteral("Code/app/package.json"));
    folder(QStringLiteral("Code/app/node_modules/pkg/node_modules"));
    file(QStringLiteral("Code/app/node_modules/pkg/package.json"));
    // Names never entered.
    for (const char* hidden : {"Library", ".git", ".hg", ".svn", "Assets.xcassets"}) {
        // Inside each of these names sits a complete project, x, with dist beside package.json, so
        // entering one of them would add an unexpected path.
        const QString inside = QStringLiteral("Code/app/") + QString::fromUtf8(hidden) + QStringLiteral("/x");
        folder(inside + QStringLiteral("/dist"));
        file(inside + QStringLiteral("/package.json"));
    }
    // A linked folder inside the root.
    const QString elsewhere = home.root() + QStringLiteral("/elsewhere");
    testsupport::makeFolder(elsewhere + QStringLiteral("/dist"));
    testsupport::writeFile(elsewhere + QStringLiteral("/package.json"));
    // The link's target is itself a valid project, dist beside package.json, and can be reached
    // from Code only by following the link.
    testsupport::makeSymlink(elsewhere, home.file(QStringLiteral("Code/linked")));
    // Level 6 is looked at, level 7 is not.
    const QString sixth = folder(QStringLiteral("Code/a/b/c/d/e/dist"));
    file(QStringLiteral("Code/a/b/c/d/e/package.json"));
    folder(QStringLiteral("Code/a/b/c/d/e/f/dist"));
    file(QStringLiteral("Code/a/b/c/d/e/f/package.json"));

    EXPECT_EQ(found(walk(QStringLiteral("Code"))),
              (QSet<QString>{home.file(QStringLiteral("Code/app/node_modules")), sixth}));
}

TEST_F(ProjectProbe, ARootThatIsALinkOrMissingIsNotWalked) {
    const QString elsewhere = home.root() + QStringLiteral("/elsewhere");
    testsupport::makeFolder(elsewhere + QStringLiteral("/app/dist"));
    testsupport::writeFile(elsewhere + QStringLiteral("/app/package.json"));
    testsupport::makeSymlink(elsewhere, home.file(QStringLiteral("src")));
    // Here www is a plain file rather than a folder. GitHub and Documents/Codex are not created at
    // all, which gives the loop below a link, a file and two missing roots.
    file(QStringLiteral("www"));

    for (const char* root : {"src", "www", "GitHub", "Documents/Codex"}) {
        const Discovery discovery = walk(QString::fromUtf8(root));
        EXPECT_TRUE(discovery.rules.isEmpty()) << root;
        // A root that cannot be walked is an ordinary state of a home, so it is neither reported
        // as an issue nor counted as a scan cut short.
        EXPECT_TRUE(discovery.issues.isEmpty()) << root;
        EXPECT_FALSE(discovery.projectScanLimited) << root;
    }
}

TEST_F(ProjectProbe, AWalkCutShortKeepsWhatItFoundAndSaysSo) {
    file(QStringLiteral("Sites/app/package.json"));
    folder(QStringLiteral("Sites/app/dist"));
    folder(QStringLiteral("Sites/app/node_modules"));

    // The job is cancelled as the walk meets the second artifact, in
    // whichever order the folder lists them.
    platform::CancellationToken token;
    int artifactsMet = 0;
    // The callback sees the paths the walk meets and returns 0 for them, so the token alone ends
    // the walk and no file error plays a part. Counting both names makes the second artifact the
    // trigger, whichever of the two it is.
    platform::testing::setWalkFaults({{}, [&](std::string_view path) {
                                          if (path.ends_with("/dist") || path.ends_with("/node_modules")) {
                                              if (++artifactsMet == 2) token.cancel();
                                          }
                                          return 0;
                                      }});
    Discovery discovery;
    {
        // The token governs the walk only while this scope lives. The Discovery is declared
        // outside it so the partial result can be checked afterwards.
        platform::CancellationScope scope(token);
        CleanScanner::Probes::discoverProjects(discovery, QStringLiteral("Sites"));
    }

    EXPECT_TRUE(discovery.projectScanLimited);
    // Which of the two artifacts was kept depends on the listing order, so only the number of
    // rules is checked.
    EXPECT_EQ(discovery.rules.size(), 1);
}

TEST_F(ProjectProbe, AnArtifactMustSitDirectlyInItsProjectUnderARoot) {
    const QString project = home.file(QStringLiteral("Repos/app"));
    file(QStringLiteral("Repos/app/package.json"));
    folder(QStringLiteral("Repos/app/dist"));
    file(QStringLiteral("Elsewhere/app/package.json"));
    folder(QStringLiteral("Elsewhere/app/dist"));

    EXPECT_TRUE(CleanScanner::isProjectArtifact(project + QStringLiteral("/dist"), project));
    // A trailing slash on the project folder must not change the answer.
    EXPECT_TRUE(CleanScanner::isProjectArtifact(project + QStringLiteral("/dist"), project + QStringLiteral("/")));
    // Repos does contain the artifact, but two levels up; the project has to be its direct parent.
    EXPECT_FALSE(CleanScanner::isProjectArtifact(project + QStringLiteral("/dist"), home.file(QStringLiteral("Repos"))));
    // Same layout as Repos/app, manifest included, so the only thing that disqualifies it is that
    // Elsewhere is not a project root.
    EXPECT_FALSE(CleanScanner::isProjectArtifact(home.file(QStringLiteral("Elsewhere/app/dist")),
                                                 home.file(QStringLiteral("Elsewhere/app"))));
    // The root itself is not inside a root.
    file(QStringLiteral("package.json"));
    EXPECT_FALSE(CleanScanner::isProjectArtifact(home.file(QStringLiteral("Repos")), home.path()));
}

// On a disk that tells case apart, the roots are found however they are
// spelt, and a folder whose name two entries of the table match ("Workspace"
// and "workspace") is still walked by one location only.
TEST_F(ProjectProbe, RootsAreFoundWhateverTheirCaseAndEachFolderIsWalkedOnce) {
    const char* const projects[] = {"projects/web", "code/tool", "repos/site", "Projects/app", "WORKSPACE/a",
                                    "Workspace/b", "workspace/c", "documents/github/d"};
    for (const char* project : projects) file(QString::fromUtf8(project) + QStringLiteral("/package.json"));
    // target does not count beside package.json, so this project needs a second manifest for its
    // artifact to be found.
    file(QStringLiteral("code/tool/Cargo.toml"));
    QStringList artifacts{QStringLiteral("projects/web/node_modules"), QStringLiteral("code/tool/target"),
                          QStringLiteral("repos/site/dist"), QStringLiteral("Projects/app/node_modules"),
                          QStringLiteral("WORKSPACE/a/dist"), QStringLiteral("Workspace/b/dist"),
                          QStringLiteral("workspace/c/dist"), QStringLiteral("documents/github/d/dist")};
    for (const QString& artifact : artifacts) folder(artifact);
    // A second spelling that is only a link to the first is not walked.
    testsupport::makeSymlink(home.file(QStringLiteral("repos")), home.file(QStringLiteral("REPOS")));

    // A list rather than a set: a folder walked through two roots would appear twice and break the
    // comparison with the expected list.
    QStringList found;
    for (const QString& root : CleanScanner::projectRoots()) {
        for (const CleanRule& rule : walk(root).rules) found.append(rule.url);
    }
    found.sort();
    QStringList expected;
    for (const QString& artifact : artifacts) expected.append(home.file(artifact));
    expected.sort();
    EXPECT_EQ(found, expected);

    // The last check before removal agrees with the walk.
    for (const QString& artifact : artifacts) {
        const QString path = home.file(artifact);
        // The project passed is the artifact's parent, cut off at the last slash, as the check
        // accepts no folder further up.
        EXPECT_TRUE(CleanScanner::isProjectArtifact(path, path.left(path.lastIndexOf(u'/')))) << qPrintable(artifact);
    }
}

}  // namespace
