// The options dialog's controls as the options logic sees them. Every setter changes its
// control without the control's signals: the logic runs the actions itself.

#include "Controls.h"
#include "FormRecordSettings.h"
#include "options/RecordSettings.h"

#include <tamlet/mavSlider.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace sonvale {

namespace {

// The output folder label's width, in 1/1440 inch: narrower is widened, wider is cut.
constexpr int kOutPathMinTwips = 3345;
constexpr int kOutPathMaxTwips = 7035;

} // namespace

template <typename Control> Control* FormRecordSettings::control(const QString& name) const {
    return requireChild<Control>(this, name);
}

int FormRecordSettings::recordVolume() const {
    return m_recVol->Value();
}

void FormRecordSettings::setRecordVolume(int volume) {
    m_logic.controls().setSlider(QStringLiteral("slRecVol"), volume);
}

void FormRecordSettings::setLevelMeter(int level) {
    m_level->setValue(std::clamp(level, m_level->Min(), m_level->Max()));
}

void FormRecordSettings::setOutFileText(const QString& text) {
    m_logic.controls().setText(QStringLiteral("txtOutFile"), text);
}

void FormRecordSettings::fillList(const QString& list, const QStringList& entries) {
    auto* box = control<QComboBox>(list);
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
}

int FormRecordSettings::listCount(const QString& list) const {
    return control<QComboBox>(list)->count();
}

int FormRecordSettings::listIndex(const QString& list) const {
    return control<QComboBox>(list)->currentIndex();
}

QString FormRecordSettings::listText(const QString& list) const {
    return control<QComboBox>(list)->currentText();
}

void FormRecordSettings::setListIndex(const QString& list, int index) {
    auto* box = control<QComboBox>(list);
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

bool FormRecordSettings::isChecked(const QString& name) const {
    return control<QAbstractButton>(name)->isChecked();
}

void FormRecordSettings::setChecked(const QString& name, bool checked) {
    auto* button = control<QAbstractButton>(name);
    const QSignalBlocker quiet(button);
    // An option of a group can only be cleared with the group's rule set aside.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(exclusive && checked);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
}

QString FormRecordSettings::text(const QString& name) const {
    QWidget* widget = control<QWidget>(name);
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        return box->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    return control<QAbstractButton>(name)->text();
}

void FormRecordSettings::setText(const QString& name, const QString& text) {
    QWidget* widget = control<QWidget>(name);
    const QSignalBlocker quiet(widget);
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        box->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else
        control<QAbstractButton>(name)->setText(text);
}

int FormRecordSettings::caret(const QString& box) const {
    return control<QLineEdit>(box)->cursorPosition();
}

void FormRecordSettings::setCaret(const QString& box, int position) {
    control<QLineEdit>(box)->setCursorPosition(position);
}

int FormRecordSettings::sliderValue(const QString& slider) const {
    return control<tamlet::mavSlider>(slider)->Value();
}

void FormRecordSettings::setSliderValue(const QString& name, int value) {
    auto* slider = control<tamlet::mavSlider>(name);
    const QSignalBlocker quiet(slider);
    // The values come from the settings file and the engine: held to the slider's range.
    slider->setValue(std::clamp(value, slider->Min(), slider->Max()));
}

void FormRecordSettings::setEnabled(const QString& name, bool enabled) {
    control<QWidget>(name)->setEnabled(enabled);
}

void FormRecordSettings::setVisible(const QString& name, bool visible) {
    control<QWidget>(name)->setVisible(visible);
}

void FormRecordSettings::setOutPath(const QString& folder) {
    m_outPath->setText(folder);
    sizeOutPath();
}

void FormRecordSettings::sizeOutPath() {
    const double pixelsPerTwip = logicalDpiX() / 1440.0;
    const int narrowest = static_cast<int>(kOutPathMinTwips * pixelsPerTwip + 0.5);
    const int widest = static_cast<int>(kOutPathMaxTwips * pixelsPerTwip + 0.5);
    const int wanted = m_outPath->sizeHint().width();
    m_outPath->resize(std::clamp(wanted, narrowest, widest), m_outPath->height());
    m_selectLocation->move(m_outPath->geometry().right() + 7, m_selectLocation->y());
}

void FormRecordSettings::minimise() {
    setWindowState(windowState() | Qt::WindowMinimized);
}

void FormRecordSettings::hideDialog() {
    hide();
}

} // namespace sonvale
