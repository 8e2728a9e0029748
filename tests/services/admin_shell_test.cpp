/*
 * Checks how a script is passed to the privileged launcher, with a fake process runner recording
 * the request so that nothing is really run, and which of a list of programs are reported missing.
 */
#include "services/admin_shell.h"

#include "platform/process.h"

#include <gtest/gtest.h>

namespace {

TEST(AdminShell, HandsTheScriptAndItsArgumentsToTheLauncherUnaltered) {
    QList<platform::ProcessRequest> requests;
    platform::testing::setProcessRunner([&](const platform::ProcessRequest& request) {
        requests.append(request);
        return platform::ProcessResult{"refused\n", 127, {}};
    });
    const QString script = QStringLiteral("rm -f -- \"$1\"; echo \"$2\"");
    const auto output = AdminShell::run(script, {QStringLiteral("/var/log/a b.log"), QStringLiteral("x'; reboot")}, 300);
    // Cleared before the assertions because the runner refers to the local `requests`, and a
    // failing ASSERT_EQ would leave the test with it still installed.
    platform::testing::clearProcessRunner();

    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].program, QStringLiteral("/usr/bin/pkexec"));
    // After -c and the script, sh takes the next word as $0, so the file path becomes $1 and the
    // text with the quote becomes $2, both as plain data.
    EXPECT_EQ(requests[0].arguments,
              (QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("velmoret"),
                           QStringLiteral("/var/log/a b.log"), QStringLiteral("x'; reboot")}));
    EXPECT_EQ(requests[0].timeout, 300.0);
    EXPECT_EQ(output.status, 127);
    EXPECT_EQ(output.text, QStringLiteral("refused"));
}

TEST(AdminShell, NamesTheProgramsThisSystemLacks) {
    EXPECT_EQ(AdminShell::missingPrograms({QStringLiteral("/bin/sh"), QStringLiteral("/usr/sbin/purge"),
                                           QStringLiteral("/no/such/tool"), QStringLiteral("/bin/rm")}),
              (QStringList{QStringLiteral("/usr/sbin/purge"), QStringLiteral("/no/such/tool")}));
}

}  // namespace
