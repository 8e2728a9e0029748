#pragma once

#include "workspace/page.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <array>

class QMenu;
class SymbolButton;
class Workspace;

// One navigation tab: the page's title in capitals, with an orange bar
// along its bottom while its page (or, for Apps, a page of the software
// section) is shown. Checked while active, which assistive technology
// announces as selected.
class NavigationTab : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int sideMargin = 12;
    static constexpr int underlineHeight = 2;

    NavigationTab(Page page, const QString& identifier, QWidget* parent = nullptr);

    Page page() const { return page_; }
    void setActive(bool active);
    bool isActive() const { return active_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Page page_;
    bool active_ = false;
};

// The application menu's label: the product mark and "Velmoret". A click
// opens the menu of the pages that have no tab.
class AppMenuButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit AppMenuButton(QMenu* menu, QWidget* parent = nullptr);

    QMenu* menu() const { return menu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* menu_;
};

// The bar across the top of the main layout: the application menu, the
// five tabs, and the History and Settings buttons.
class NavigationBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 52;
    // The leading margin the design keeps for the window buttons of a hidden
    // title bar. Here the system title bar stays and holds them, so the bar
    // starts at the same margin as it ends.
    static constexpr int leadingMargin = 20;
    static constexpr int trailingMargin = 20;

    // The tabs with their accessibility identifiers, in order.
    struct TabEntry {
        Page page;
        const char* identifier;
    };
    static constexpr std::array<TabEntry, 5> tabs{{
        {Page::clean, "tab.clean"},
        {Page::apps, "tab.software"},
        {Page::optimize, "tab.optimize"},
        {Page::analyze, "tab.analyze"},
        {Page::status, "tab.status"},
    }};
    // The pages reached through the application menu, in order.
    static constexpr std::array<Page, 3> menuPages{Page::overview, Page::ai, Page::tools};

    explicit NavigationBar(Workspace& workspace, QWidget* parent = nullptr);

    // Whether `tab` is drawn active while `shown` is on screen.
    static bool isActive(Page tab, Page shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Workspace& workspace_;
    QList<NavigationTab*> tabs_;
    SymbolButton* settings_;
};
