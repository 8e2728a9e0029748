#pragma once

#include "services/homebrew_installed.h"

#include <QList>
#include <QWidget>

class Disclosure;
class KestrinEyebrow;
class QAbstractButton;
class QVBoxLayout;
class Workspace;

// The second panel of the Apps page: the installed Homebrew formulae that
// the search leaves, under a disclosure "Homebrew formulae · n" that follows
// `showingCommandLineTools`. Each row offers "Remove". Hidden while no row
// is left; its expansion outlives that.
class FormulaePanel : public QWidget {
    Q_OBJECT

public:
    explicit FormulaePanel(Workspace& workspace, QWidget* parent = nullptr);

    // The disclosure's arrow button, named by the label's text.
    QAbstractButton* disclosure() const;
    QWidget* rows() const { return rows_; }

private:
    void rebuild();
    void refreshState();

    Workspace& workspace_;
    Disclosure* disclosure_;
    KestrinEyebrow* label_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QList<QWidget*> removeButtons_;
};
