#pragma once

#include <QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

// A disclosure group: a checkable arrow button named by its title, and under
// it the content, shown only while the group is expanded. The group starts
// collapsed. A label widget (an eyebrow, say) may stand beside the arrow in
// place of the title's text; the button keeps the title as its accessible
// name either way. Content given as a factory is made on the first expansion.
class Disclosure : public QWidget {
    Q_OBJECT

public:
    explicit Disclosure(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    // Shows `label` beside the arrow instead of the title's text; the group
    // takes it over. A click on it toggles the group too.
    void setLabel(QWidget* label);

    // The content, owned by the group; replaces any earlier one.
    void setContent(QWidget* content);
    // Made once, on the first expansion (at once when already expanded).
    void setContentFactory(std::function<QWidget*()> factory);
    // None until it is given or made.
    QWidget* content() const { return content_; }

    bool isExpanded() const;
    // Announces the change through `expandedChanged`; nothing when unchanged.
    void setExpanded(bool expanded);

    QToolButton* button() const { return button_; }

signals:
    // After every change, by the button or by setExpanded.
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(bool expanded);

    QToolButton* button_;
    QWidget* label_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_;
    std::function<QWidget*()> factory_;
};
