#pragma once

#include "OptionsBuilder.h"
#include "ports/OptionsView.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tamlet {
class mavSlider;
}

namespace sonvale {

class RecordSettings;

// The options dialog. It lives hidden or shown for the whole run; every change the user
// makes goes to the options logic by the control's name.
class FormRecordSettings final : public QDialog, public OptionsView {
    Q_OBJECT
public:
    explicit FormRecordSettings(RecordSettings& logic, QWidget* parent = nullptr);

    int recordVolume() const override;
    void setRecordVolume(int volume) override;
    void setLevelMeter(int level) override;
    void setOutFileText(const QString& text) override;

    void fillList(const QString& list, const QStringList& entries) override;
    int listCount(const QString& list) const override;
    int listIndex(const QString& list) const override;
    QString listText(const QString& list) const override;
    void setListIndex(const QString& list, int index) override;
    bool isChecked(const QString& control) const override;
    void setChecked(const QString& control, bool checked) override;
    QString text(const QString& control) const override;
    void setText(const QString& control, const QString& text) override;
    int caret(const QString& box) const override;
    void setCaret(const QString& box, int position) override;
    int sliderValue(const QString& slider) const override;
    void setSliderValue(const QString& slider, int value) override;
    void setEnabled(const QString& control, bool enabled) override;
    void setVisible(const QString& control, bool visible) override;
    void setOutPath(const QString& folder) override;
    void minimise() override;
    void hideDialog() override;

    tamlet::mavSlider& recordVolumeSlider() { return *m_recVol; }
    tamlet::mavSlider& levelMeter() { return *m_level; }
    QCheckBox& keepOnTop() { return *m_keepOnTop; }
    QCheckBox& showToolTips() { return *m_showToolTips; }
    QCheckBox& minToSysTray() { return *m_minToSysTray; }
    // The schedule's frame "Set Scheduled Recording", empty here; the schedule fills it.
    QGroupBox* scheduleFrame() { return m_scheduleFrame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // There is no close box: OK is the way out; Escape does not hide the dialog either.
    void reject() override {}

private:
    void userChanged(const QString& control);
    void buildRecordTo();
    void buildMp3Panel(QWidget* frame);
    void buildOtherPanels(QWidget* frame);
    void buildInputSource();
    void buildManualLength();
    void buildFileName();
    void buildOutputRow();
    void buildSoundActivation();
    void buildAutoSplit();
    void buildWindowOptions();
    void connectRecordVolume();
    void sizeOutPath();
    template <typename Control> Control* control(const QString& name) const;

    RecordSettings& m_logic;
    OptionsBuilder m_make;
    tamlet::mavSlider* m_recVol = nullptr;
    tamlet::mavSlider* m_level = nullptr;
    QCheckBox* m_keepOnTop = nullptr;
    QCheckBox* m_showToolTips = nullptr;
    QCheckBox* m_minToSysTray = nullptr;
    QGroupBox* m_scheduleFrame = nullptr;
    QLabel* m_outPath = nullptr;
    QWidget* m_selectLocation = nullptr;
    QLineEdit* m_outFile = nullptr;
};

} // namespace sonvale
