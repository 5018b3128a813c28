#pragma once

#include "ports/OptionsView.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tamlet {
class mavSlider;
}

namespace sonvale {

class RecordSettings;

// The options dialog. It lives hidden or shown for the whole run.
class FormRecordSettings final : public QDialog, public OptionsView {
    Q_OBJECT
public:
    FormRecordSettings(RecordSettings& logic, QWidget* parent = nullptr);

    int recordVolume() const override;
    void setRecordVolume(int volume) override;
    void setLevelMeter(int level) override;
    void setOutFileText(const QString& text) override;

    tamlet::mavSlider& recordVolumeSlider() { return *m_recVol; }
    tamlet::mavSlider& levelMeter() { return *m_level; }
    // The window options' check boxes; whoever composes the program gives them their
    // actions.
    QCheckBox& keepOnTop() { return *m_keepOnTop; }
    QCheckBox& showToolTips() { return *m_showToolTips; }
    QCheckBox& minToSysTray() { return *m_minToSysTray; }

private:
    void volumeAction();

    RecordSettings& m_logic;
    tamlet::mavSlider* m_recVol = nullptr;
    tamlet::mavSlider* m_level = nullptr;
    QLabel* m_percent = nullptr;
    QLineEdit* m_outFile = nullptr;
    QCheckBox* m_keepOnTop = nullptr;
    QCheckBox* m_showToolTips = nullptr;
    QCheckBox* m_minToSysTray = nullptr;
};

} // namespace sonvale
