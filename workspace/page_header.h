#pragma once

#include "workspace/page.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyIndicator;
class Workspace;

// The header's action button: a title, a symbol and what it does.
struct ActionButton {
    QString title;
    QString icon;
    std::function<void()> action;
};

// The action of a page's header: "Choose folder" on Analyze, "Measure
// storage" on AI Tools, none elsewhere.
std::optional<ActionButton> headerAction(Workspace& workspace, Page page);

QPushButton* makeActionButton(const ActionButton& button);

// The title row above a page's content: the page's title and subtitle, a
// working indicator while a job runs, and the page's action, which is
// disabled meanwhile.
class PageHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;
    static constexpr int verticalPadding = 20;
    static constexpr int sidePadding = 34;

    PageHeader(Workspace& workspace, Page page, QWidget* parent = nullptr);

    Page page() const { return page_; }
    BusyIndicator* indicator() const { return indicator_; }
    QPushButton* actionButton() const { return action_; }

private:
    void refresh();

    Workspace& workspace_;
    Page page_;
    BusyIndicator* indicator_;
    QPushButton* action_ = nullptr;
};
