#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One formula that Homebrew has installed, identified by its name.
struct InstalledCommandLineTool {
    QString name;
    QStringList versions;  // in the order Homebrew prints them

    // The installed formulae, in the file manager's name order; empty when
    // brew is missing, fails, times out or prints something unreadable.
    // Blocks on brew; never called on the GUI thread.
    static QList<InstalledCommandLineTool> installedWithHomebrew();
    // The same, asking the brew at `brew`.
    static QList<InstalledCommandLineTool> installedWithHomebrew(const QString& brew);

    // The tools of `brew list --formula --versions` output, sorted.
    static QList<InstalledCommandLineTool> parseList(const QString& text);

    friend bool operator==(const InstalledCommandLineTool&, const InstalledCommandLineTool&) = default;
};

namespace HomebrewCasks {

// Application bundle file name ("Example.app") -> the token of the cask that
// installed it; empty when brew is missing, fails or prints something
// unreadable. Blocks on brew; never called on the GUI thread.
QHash<QString, QString> appTokens();
// The same, asking the brew at `brew`.
QHash<QString, QString> appTokens(const QString& brew);

// The mapping read from `brew info --cask --installed --json=v2` output.
QHash<QString, QString> parseAppTokens(const QString& text);

}  // namespace HomebrewCasks
