#pragma once

#include "ControlTable.h"
#include "OptionsBuilder.h"
#include "ports/OptionsView.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamlet {
class mavSlider;
}

namespace sonvale {

class RecordSettings;

// The options dialog. It lives hidden or shown for the whole run; every change the user
// makes goes to the options logic by the control's id.
class FormRecordSettings final : public QDialog, public OptionsView {
    Q_OBJECT
public:
    // The logic is kept by reference and has to outlive the dialog. It is already used during
    // construction, when its actions are checked.
    explicit FormRecordSettings(RecordSettings& logic, QWidget* parent = nullptr);

    int recordVolume() const override;
    void setRecordVolume(int volume) override;
    void setLevelMeter(int level) override;
    void setOutFileText(const QString& text) override;

    void fillList(OptionsControl list, const QStringList& entries) override;
    int listCount(OptionsControl list) const override;
    int listIndex(OptionsControl list) const override;
    QString listText(OptionsControl list) const override;
    void setListIndex(OptionsControl list, int index) override;
    bool isChecked(OptionsControl control) const override;
    void setChecked(OptionsControl control, bool checked) override;
    QString text(OptionsControl control) const override;
    void setText(OptionsControl control, const QString& text) override;
    int caret(OptionsControl box) const override;
    void setCaret(OptionsControl box, int position) override;
    int sliderValue(OptionsControl slider) const override;
    void setSliderValue(OptionsControl slider, int value) override;
    void setEnabled(OptionsControl control, bool enabled) override;
    void setVisible(OptionsControl control, bool visible) override;
    void setOutPath(const QString& folder) override;
    void minimise() override;
    void hideDialog() override;

    // These accessors dereference pointers set in the constructor. The widgets belong to the
    // dialog, so a reference must not be kept longer than the dialog lives.
    tamlet::mavSlider& recordVolumeSlider() { return *m_recVol; }
    tamlet::mavSlider& levelMeter() { return *m_level; }
    QCheckBox& keepOnTop() { return *m_keepOnTop; }
    QCheckBox& showToolTips() { return *m_showToolTips; }
    QCheckBox& minToSysTray() { return *m_minToSysTray; }
    // The schedule's frame "Set Scheduled Recording", empty here; the schedule fills it.
    QGroupBox* scheduleFrame() { return m_scheduleFrame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape presses OK; Enter presses the button that has the focus, or else OK.
    void keyPressEvent(QKeyEvent* event) override;
    // There is no close box: OK is the way out; a close request does not hide the dialog.
    void reject() override {}

private:
    void userChanged(OptionsControl control);
    void buildRecordTo();
    void buildMp3Panel(QWidget* frame);
    void buildOtherPanels(QWidget* frame);
    void buildLosslessAndOpusPanels(QWidget* frame);
    // Where each format's panel lies in the "Record To" frame, all in one place.
    static constexpr QRect kFormatPanel{8, 60, 248, 104};
    void buildInputSource();
    void buildManualLength();
    void buildFileName();
    void buildOutputRow();
    void buildSoundActivation();
    void buildAutoSplit();
    void buildWindowOptions();
    void connectRecordVolume();
    void sizeOutPath();
    void orderTabs();
    template <typename Control> Control* control(const QString& name) const;

    RecordSettings& m_logic;
    OptionsBuilder m_make;
    ControlTable<OptionsControl> m_controls;
    tamlet::mavSlider* m_recVol = nullptr;
    tamlet::mavSlider* m_level = nullptr;
    QCheckBox* m_keepOnTop = nullptr;
    QCheckBox* m_showToolTips = nullptr;
    QCheckBox* m_minToSysTray = nullptr;
    QGroupBox* m_scheduleFrame = nullptr;
    QLabel* m_outPath = nullptr;
    QWidget* m_selectLocation = nullptr;
    QLineEdit* m_outFile = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_minimise = nullptr;
};

} // namespace sonvale
