#pragma once

#include <QString>
#include <QToolButton>

// The review's menu of open apps: a borderless menu button, its label in the
// link colour of the scheme it paints in (the bar may be built before it
// joins a window of its own). It draws no frame or fill, under the pointer
// or while its menu is open. It keeps its natural width unless the bar
// cannot hold it; then the app's name in its label ends in "…", while the
// rest of the label (" holds 1.6 MB") and the menu indicator always show.
// Its accessible name is the whole label.
class OpenAppsButton : public QToolButton {
    Q_OBJECT

public:
    explicit OpenAppsButton(QWidget* parent = nullptr);

    // The label, whose first `nameLength` characters are the name that may
    // be shortened.
    void setLabel(const QString& label, qsizetype nameLength);
    const QString& label() const { return label_; }

    // The widest the bar can make it; negative for no limit.
    void setRoom(int room);

    // The label as drawn at the room given.
    QString shownLabel() const;
    // The width that shows `label` whole with the indicator.
    int widthFor(const QString& label) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    qsizetype nameLength_ = 0;
    int room_ = -1;
};
