/*
 * Keeps a stage's panel height and builds the concrete stage; panelHeightChanged() runs after the
 * new height is stored, so overrides can read it.
 */
#include "design/kestrin_hero_stage.h"

#include "design/kestrin_stage.h"

void KestrinHeroStage::setPanelHeight(int height) {
    if (height == panelHeight_) return;
    panelHeight_ = height;
    panelHeightChanged();
    update();
}

KestrinHeroStage* makeHeroStage(const QString& title, const QString& line, bool working, bool done, QWidget* actions,
                                QWidget* parent) {
    return new KestrinStage(title, line, working, done, actions, parent);
}
