#pragma once

#include "workspace/page.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QHBoxLayout;
class SymbolButton;
class Workspace;

// One sub-tab of the software section: its title in "Geist Mono" 12 medium,
// 12 points at each side, 32 high; checked (the selected trait) on its own page.
class SoftwareTab : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int sideMargin = 12;
    static constexpr int height = 32;

    SoftwareTab(Page page, const QString& title, QWidget* parent = nullptr);

    Page page() const { return page_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Page page_;
};

// The bar the window shows over the Apps, Updates and Startup pages: the
// three sub-tabs, Refresh, and the page's own group at the right ("Check
// for updates"; "Open Login Items" with the launch-item search; the app search).
class SoftwareBar : public QWidget {
    Q_OBJECT

public:
    explicit SoftwareBar(Workspace& workspace, QWidget* parent = nullptr);

    const QList<SoftwareTab*>& tabs() const { return tabs_; }
    SymbolButton* refreshButton() const { return refresh_; }
    // The page the right-hand group was built for.
    Page groupPage() const { return groupPage_; }

private:
    void refresh();
    void buildGroup();

    Workspace& workspace_;
    QList<SoftwareTab*> tabs_;
    SymbolButton* refresh_ = nullptr;
    QWidget* group_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QWidget* checkUpdates_ = nullptr;
    Page groupPage_ = Page::apps;
};
