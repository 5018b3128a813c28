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
// One unit is 1/15 pixel at 96 dpi, so the label runs from 223 to 469 pixels there; at 120 dpi it
// runs from 279 to 586.
constexpr int kOutPathMaxTwips = 7035;

} // namespace

int FormRecordSettings::recordVolume() const {
    return m_recVol->Value();
}

void FormRecordSettings::setRecordVolume(int volume) {
    m_logic.controls().setSlider(OptionsControl::slRecVol, volume);
}

// The level is held between the meter's Min and Max, so a reading past either end shows as a full
// or an empty meter.
void FormRecordSettings::setLevelMeter(int level) {
    m_level->setValue(std::clamp(level, m_level->Min(), m_level->Max()));
}

void FormRecordSettings::setOutFileText(const QString& text) {
    m_logic.controls().setText(OptionsControl::txtOutFile, text);
}

// Replaces the whole list and leaves nothing chosen, so a caller that wants a choice must call
// setListIndex() afterwards. The blocker spans all the steps because clearing and refilling both
// move the current index.
void FormRecordSettings::fillList(OptionsControl list, const QStringList& entries) {
    auto* box = m_controls.as<QComboBox>(list);
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(entries);
    // Adding to an empty combo box makes its first entry current; this takes that choice back.
    box->setCurrentIndex(-1);
}

int FormRecordSettings::listCount(OptionsControl list) const {
    return m_controls.as<QComboBox>(list)->count();
}

int FormRecordSettings::listIndex(OptionsControl list) const {
    return m_controls.as<QComboBox>(list)->currentIndex();
}

QString FormRecordSettings::listText(OptionsControl list) const {
    return m_controls.as<QComboBox>(list)->currentText();
}

// An index outside the list clears the choice instead of failing: with 3 entries, 0 to 2 choose
// one, while 3 or -1 leaves none.
void FormRecordSettings::setListIndex(OptionsControl list, int index) {
    auto* box = m_controls.as<QComboBox>(list);
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

bool FormRecordSettings::isChecked(OptionsControl name) const {
    return m_controls.as<QAbstractButton>(name)->isChecked();
}

// Works for check boxes and radio buttons alike. The blocker silences this button only, not the
// others of its group that lose their mark.
void FormRecordSettings::setChecked(OptionsControl name, bool checked) {
    auto* button = m_controls.as<QAbstractButton>(name);
    const QSignalBlocker quiet(button);
    // An option of a group can only be cleared with the group's rule set aside.
    const bool exclusive = button->autoExclusive();
    // Clearing turns the rule off, since Qt refuses to uncheck the chosen button of an exclusive
    // group. Setting leaves it on, so that the previously chosen option is cleared.
    button->setAutoExclusive(exclusive && checked);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
}

QString FormRecordSettings::text(OptionsControl name) const {
    return m_controls.text(name);
}

void FormRecordSettings::setText(OptionsControl name, const QString& text) {
    m_controls.setText(name, text);
}

int FormRecordSettings::caret(OptionsControl box) const {
    return m_controls.as<QLineEdit>(box)->cursorPosition();
}

// QLineEdit moves its caret to the end when its text is set, so a caret position worth keeping has
// to be restored after the text.
void FormRecordSettings::setCaret(OptionsControl box, int position) {
    m_controls.as<QLineEdit>(box)->setCursorPosition(position);
}

int FormRecordSettings::sliderValue(OptionsControl slider) const {
    return m_controls.as<tamlet::mavSlider>(slider)->Value();
}

void FormRecordSettings::setSliderValue(OptionsControl name, int value) {
    auto* slider = m_controls.as<tamlet::mavSlider>(name);
    const QSignalBlocker quiet(slider);
    // The values come from the settings file and the engine: held to the slider's range.
    slider->setValue(std::clamp(value, slider->Min(), slider->Max()));
}

void FormRecordSettings::setEnabled(OptionsControl name, bool enabled) {
    m_controls.as<QWidget>(name)->setEnabled(enabled);
}

void FormRecordSettings::setVisible(OptionsControl name, bool visible) {
    m_controls.as<QWidget>(name)->setVisible(visible);
}

// The text must be set first, because sizeOutPath() measures the label's new content.
void FormRecordSettings::setOutPath(const QString& folder) {
    m_outPath->setText(folder);
    sizeOutPath();
}

// Fits the label to its text within the two limits, then moves the folder button after it. The
// limits are scaled by the screen's dpi, and adding 0.5 before the cast rounds them to the nearest
// pixel.
void FormRecordSettings::sizeOutPath() {
    const double pixelsPerTwip = logicalDpiX() / 1440.0;
    const int narrowest = static_cast<int>(kOutPathMinTwips * pixelsPerTwip + 0.5);
    const int widest = static_cast<int>(kOutPathMaxTwips * pixelsPerTwip + 0.5);
    const int wanted = m_outPath->sizeHint().width();
    m_outPath->resize(std::clamp(wanted, narrowest, widest), m_outPath->height());
    // right() is the last pixel inside the label, so adding 7 leaves a gap of 6 pixels.
    m_selectLocation->move(m_outPath->geometry().right() + 7, m_selectLocation->y());
}

// Adding the flag keeps the other window states, such as maximised, for when the window is
// restored.
void FormRecordSettings::minimise() {
    setWindowState(windowState() | Qt::WindowMinimized);
}

void FormRecordSettings::hideDialog() {
    hide();
}

} // namespace sonvale
