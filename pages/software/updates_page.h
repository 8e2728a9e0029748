#pragma once

#include "services/package_updates.h"

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

class KestrinText;
class LazyRows;
class Workspace;

// One outdated package: its name over the version line, and "Pinned" or the
// "Review update" button at the right; a rule along its bottom. Named by the
// package's name.
class PackageRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 63;  // 12 points around a 38-point button, and the rule

    PackageRow(const PackageUpdate& package, const QString& kind, Workspace& workspace, QWidget* parent = nullptr);

    const PackageUpdate& package() const { return package_; }
    // The "Review update" button; none on a pinned row.
    QPushButton* reviewButton() const { return review_; }
    // Follows `busy`.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PackageUpdate package_;
    Workspace& workspace_;
    QPushButton* review_ = nullptr;
};

// A titled panel of the packages of one kind ("--formula" or "--cask"),
// whose rows exist only while in view. Hidden while it has no package.
class PackageSection : public QWidget {
    Q_OBJECT

public:
    PackageSection(const QString& title, QString kind, Workspace& workspace, QWidget* parent = nullptr);

    void setPackages(QList<PackageUpdate> packages);
    const QList<PackageUpdate>& packages() const { return packages_; }
    // The rows made now, top to bottom.
    QList<PackageRow*> rows() const;
    // Brings the rows made to the workspace's `busy`.
    void refreshRows();

private:
    QString kind_;
    Workspace& workspace_;
    QList<PackageUpdate> packages_;
    LazyRows* rows_;
};

// The Updates page: what the last Homebrew check found outdated, a section
// of formulae and one of casks; before any check, or when it found nothing,
// a panel that says so. It never checks by itself. While a job runs it keeps
// what it shows; only its buttons go disabled.
class UpdatesPage : public QWidget {
    Q_OBJECT

public:
    explicit UpdatesPage(Workspace& workspace, QWidget* parent = nullptr);

    PackageSection* formulae() const { return formulae_; }
    PackageSection* casks() const { return casks_; }

private:
    void refresh();

    Workspace& workspace_;
    QWidget* unchecked_;
    QWidget* upToDate_;
    PackageSection* formulae_;
    PackageSection* casks_;
};
