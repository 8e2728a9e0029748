/*
 * Builds a workspace on fixture readings, shows page content in a real window and reads back the
 * text its widgets show. The feed supplies the monitor, and the workspace refers to both the
 * monitor and the device tools, which sets the order of construction and teardown. The helpers
 * look widgets up by object name and take the text according to the widget's type.
 */
#include "tests/pages/status/status_page_test_support.h"

#include "design/kestrin_text.h"
#include "pages/status/status_graphics.h"
#include "tests/design/design_test_support.h"
#include "workspace/elided_text.h"
#include "workspace/user_defaults.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace statustest {

StatusPageTest::StatusPageTest() : feed_([](int n) { return statusfixture::machine(n); }) {
    designtest::prepareDesign();
    const QString config = home.root() + QStringLiteral("/config");
    QDir().mkpath(config);
    UserDefaultsTesting::setFolder(config);
    auto cover = std::make_unique<CountingCover>();
    // The pointer is kept before ownership moves to the tools, so cover() is usable only while
    // they live.
    cover_ = cover.get();
    tools_ = std::make_unique<DeviceTools>(std::move(cover));
    monitor_ = std::make_unique<Monitor>(feed_.sampler());
    workspace_ = std::make_unique<Workspace>(
        *tools_, *monitor_, Binding<bool>{[this] { return menuBar; }, [this](const bool& on) { menuBar = on; }, {}});
}

StatusPageTest::~StatusPageTest() {
    // A reading still held would stay blocked on the gate while the monitor is torn down. The
    // window goes next, then the workspace, before the monitor and tools it refers to.
    feed_.stopHolding();
    window_.reset();
    workspace_.reset();
    monitor_.reset();
    tools_.reset();
    UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/gone"));
}

QWidget* StatusPageTest::host(QWidget* content, int width) {
    window_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    // The layout makes the window the parent of the content, so the window deletes it.
    column->addWidget(content);
    column->addStretch(1);
    window_->resize(width, std::max(200, window_->sizeHint().height()));
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return window_.get();
}

QString shownText(const QWidget* widget) {
    if (const auto* text = qobject_cast<const KestrinText*>(widget)) return text->text();
    if (const auto* text = qobject_cast<const FittingText*>(widget)) return text->text();
    if (const auto* text = qobject_cast<const ElidedText*>(widget)) return text->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return {};
}

QString textOf(const QWidget* root, const QString& name) {
    for (const QWidget* widget : root->findChildren<QWidget*>(name)) {
        // Skips hidden widgets of the same name; visibility is judged relative to the window,
        // whether or not that is shown.
        if (widget->isVisibleTo(root->window())) return shownText(widget);
    }
    return QStringLiteral("(missing)");
}

}  // namespace statustest
