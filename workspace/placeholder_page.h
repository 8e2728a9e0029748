#pragma once

#include <QWidget>

// A stand-in for a view that another part of the program supplies: it shows
// the view's title and nothing else, until the real view is put in its place
// in the page catalogue.
class PlaceholderPage : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);

    const QString& title() const { return title_; }

private:
    QString title_;
};
