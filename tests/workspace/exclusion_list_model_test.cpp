#include "workspace/exclusion_list_model.h"

#include "platform/file_store.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/user_defaults.h"

#include <QSignalSpy>

namespace {

using shelltest::ShellTest;

class ExclusionListModelTest : public ShellTest {
protected:
    void store(const QString& json) { UserDefaults::standard().setValue(QStringLiteral("excludedPaths"), json); }
};

// The panel's model: the stored list in order, each entry once, one row
// each; it follows every change while in sight, and reads a changed list
// once when it comes back into sight.
TEST_F(ExclusionListModelTest, TheModelListsTheStoredListInOrderAndFollowsItWhileInSight) {
    store(QStringLiteral(R"(["type:npm", "/b", "/a", "/b", "group:Trash"])"));
    ExclusionListModel model(workspace());
    EXPECT_EQ(model.entries().toList(),
              (QStringList{"/a", "/b", "group:Trash", "type:npm"}));
    EXPECT_EQ(model.data(model.index(1)).toString(), QStringLiteral("/b"));

    workspace().addExclusion(QStringLiteral("/ab"));
    EXPECT_EQ(model.entries().toList(), (QStringList{"/a", "/ab", "/b", "group:Trash", "type:npm"}));
    EXPECT_EQ(workspace().exclusionJSON(), QStringLiteral(R"(["/a","/ab","/b","group:Trash","type:npm"])"));
    model.remove(2);
    EXPECT_EQ(workspace().exclusionJSON(), QStringLiteral(R"(["/a","/ab","group:Trash","type:npm"])"));
    EXPECT_EQ(model.rowCount(), 4);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setFollowing(false);
    workspace().addExclusion(QStringLiteral("/c"));
    workspace().addExclusion(QStringLiteral("/c"));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.rowCount(), 4);
    model.setFollowing(true);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.entries().toList(), (QStringList{"/a", "/ab", "/c", "group:Trash", "type:npm"}));

    store(QStringLiteral(R"(["/a", 3])"));
    EXPECT_EQ(model.rowCount(), 0);
}

// Another copy of the program stores its own list while the panel is out
// of sight; no signal tells this window of it. The panel shows the stored
// list when it comes back.
TEST_F(ExclusionListModelTest, ThePanelShowsTheStoredListEachTimeItComesBackIntoSight) {
    store(QStringLiteral(R"(["/a"])"));
    ExclusionListModel model(workspace());
    model.setFollowing(false);
    ASSERT_TRUE(platform::replaceFile(settingsFile(), R"({"excludedPaths": "[\"/a\",\"/elsewhere\"]"})"));
    model.setFollowing(true);
    EXPECT_EQ(model.entries().toList(), (QStringList{"/a", "/elsewhere"}));
}

}  // namespace
