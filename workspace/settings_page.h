#pragma once

#include <QUrl>
#include <QWidget>

class QComboBox;
class SettingSwitch;
class Workspace;

// The Settings page: the General panel, the "Never clean" exclusion panel
// and the Tools panel. Every control shows the stored value and writes a
// new one the moment it changes; there is no Save or Cancel.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 20;
    static const QUrl& fullDiskAccessUrl();

    explicit SettingsPage(Workspace& workspace, QWidget* parent = nullptr);

    QComboBox* appearancePicker() const { return appearance_; }
    QComboBox* removalPicker() const { return removal_; }
    QComboBox* awakeModePicker() const { return awakeMode_; }
    QComboBox* wipeLengthPicker() const { return wipeLength_; }
    SettingSwitch* aiLinkSwitch() const { return aiLink_; }
    SettingSwitch* installersSwitch() const { return installers_; }
    SettingSwitch* menuBarSwitch() const { return menuBar_; }

private:
    QWidget* generalPanel();
    QWidget* toolsPanel();
    void refresh();

    Workspace& workspace_;
    QComboBox* appearance_ = nullptr;
    QComboBox* removal_ = nullptr;
    QComboBox* awakeMode_ = nullptr;
    QComboBox* wipeLength_ = nullptr;
    SettingSwitch* aiLink_ = nullptr;
    SettingSwitch* installers_ = nullptr;
    SettingSwitch* menuBar_ = nullptr;
};
