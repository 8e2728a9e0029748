#pragma once

#include "workspace/page.h"

#include <QScrollArea>
#include <QWidget>

class PageCatalog;
class QStackedWidget;
class Workspace;

// A 1-point line in the outline colour, as wide as it is laid out.
class Hairline : public QWidget {
    Q_OBJECT

public:
    explicit Hairline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The scrolling page view: a page's content padded 24 points at the sides
// and 18 at the top and the bottom, as wide as the view and from its top,
// scrolled vertically with indicators.
class ScrollingPage : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int sidePadding = 24;
    static constexpr int verticalPadding = 18;

    explicit ScrollingPage(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};

// What the window shows under the navigation bar for one page: its own
// hero (Clean), the software bar over the page (Apps, Startup, Updates),
// the landing hero until the first result (Analyze, AI Tools, Optimize),
// the page alone (Status), or the page header over the page.
class PageArea : public QWidget {
    Q_OBJECT

public:
    PageArea(Workspace& workspace, const PageCatalog& catalog, Page page, QWidget* parent = nullptr);

    Page page() const { return page_; }

    // Whether the page shows its landing hero now.
    static bool showsLanding(const Workspace& workspace, Page page);

    // The content the catalogue made for the page; none while a landing
    // page has not yet shown its content.
    QWidget* content() const { return content_; }

private:
    QWidget* headerLayout();
    QWidget* scrollingPage();
    void refreshLanding();

    Workspace& workspace_;
    const PageCatalog& catalog_;
    Page page_;
    QWidget* content_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* landing_ = nullptr;
    QWidget* header_ = nullptr;
};
