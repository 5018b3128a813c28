#include "FormRecordSettings.h"

#include "Guarded.h"
#include "options/RecordSettings.h"
#include "ui/SvgArt.h"

#include <tamlet/mavSlider.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace sonvale {

namespace {

// The slider refuses values outside its range with an exception; the callers' values come
// from the settings file and the engine.
void setWithin(tamlet::mavSlider& slider, int value) {
    slider.setValue(std::clamp(value, slider.Min(), slider.Max()));
}

} // namespace

FormRecordSettings::FormRecordSettings(RecordSettings& logic, QWidget* parent)
    : QDialog(parent), m_logic(logic) {
    setObjectName(QStringLiteral("FormRecordSettings"));
    setWindowTitle(QStringLiteral("Recording Options"));
    setFixedSize(360, 200);

    auto* frame = new QLabel(QStringLiteral("Record Volume"), this); // owned by the dialog
    frame->setGeometry(12, 8, 100, 16);
    m_recVol = new tamlet::mavSlider(this);
    m_recVol->setObjectName(QStringLiteral("slRecVol"));
    m_recVol->setGeometry(20, 30, 16, 92);
    m_recVol->setMax(65535);
    m_recVol->Resize();
    m_percent = new QLabel(QStringLiteral("0"), this);
    m_percent->setObjectName(QStringLiteral("lblVolPerc"));
    m_percent->setGeometry(44, 70, 40, 16);

    m_level = new tamlet::mavSlider(this);
    m_level->setObjectName(QStringLiteral("slProgRecLvl"));
    m_level->move(100, 30);
    m_level->setRailStyle(tamlet::mavSlider::ByPicture);
    m_level->setRailPicture(svgart::image(QStringLiteral("level-rail"), 1));
    m_level->setMax(91);
    m_level->setEnabledFlag(false);

    auto* nameLabel = new QLabel(QStringLiteral("Output File Name"), this);
    nameLabel->setGeometry(150, 8, 200, 16);
    m_outFile = new QLineEdit(this);
    m_outFile->setObjectName(QStringLiteral("txtOutFile"));
    m_outFile->setGeometry(150, 30, 190, 22);

    m_keepOnTop = new QCheckBox(QStringLiteral("Recorder Always On Top"), this);
    m_keepOnTop->setObjectName(QStringLiteral("chkKeepOnTop"));
    m_keepOnTop->setGeometry(150, 64, 200, 20);
    m_showToolTips = new QCheckBox(QStringLiteral("Show ToolTips"), this);
    m_showToolTips->setObjectName(QStringLiteral("chkShowToolTips"));
    m_showToolTips->setGeometry(150, 88, 200, 20);
    m_minToSysTray = new QCheckBox(QStringLiteral("Minimize to System Tray"), this);
    m_minToSysTray->setObjectName(QStringLiteral("chkMinToSysTray"));
    m_minToSysTray->setGeometry(150, 112, 200, 20);

    connect(m_recVol, &tamlet::mavSlider::ValueChanged, this,
            guarded("slRecVol ValueChanged", [this] { volumeAction(); }));
    connect(m_recVol, &tamlet::mavSlider::MouseDown, this,
            guarded("slRecVol MouseDown", [this](qint16) {
                m_logic.setRecVolDragging(true);
                volumeAction();
            }));
    connect(m_recVol, &tamlet::mavSlider::MouseUp, this,
            guarded("slRecVol MouseUp", [this](qint16) {
                m_logic.setRecVolDragging(false);
                volumeAction();
            }));
}

void FormRecordSettings::volumeAction() {
    m_percent->setText(m_logic.SetRecVolPercentNcaption(m_recVol->Value()));
}

int FormRecordSettings::recordVolume() const {
    return m_recVol->Value();
}

void FormRecordSettings::setRecordVolume(int volume) {
    setWithin(*m_recVol, volume);
}

void FormRecordSettings::setLevelMeter(int level) {
    setWithin(*m_level, level);
}

void FormRecordSettings::setOutFileText(const QString& text) {
    m_outFile->setText(text);
}

} // namespace sonvale
