#include "LengthOptions.h"

#include <algorithm>

#include <iterator>

namespace sonvale {

namespace {

constexpr OptionsControl kLengthLists[]{OptionsControl::cmbManHrs, OptionsControl::cmbManMin,
                                        OptionsControl::cmbManSec};
// The split limits' options, in the order of OptLimitIndex.
constexpr OptionsControl kLimitOptions[]{OptionsControl::optLimit0, OptionsControl::optLimit1,
                                         OptionsControl::optLimit2, OptionsControl::optLimit3,
                                         OptionsControl::optLimit4, OptionsControl::optLimit5};
constexpr int kLimitOptionCount = static_cast<int>(std::size(kLimitOptions));
// The sound-activation values a first start has.
constexpr int kDefaultAttackDB = -40;
constexpr int kDefaultReleaseDB = -40;
constexpr int kDefaultReleaseTenths = 1;

// Runs from 0 to last inclusive, so an entry's position equals its number and listIndex can be
// stored directly as hours, minutes or seconds.
QStringList numbers(int last) {
    QStringList list;
    for (int i = 0; i <= last; ++i)
        list << QString::number(i);
    return list;
}

OptionsControl limitOption(int index) {
    return kLimitOptions[index];
}

} // namespace

LengthOptions::LengthOptions(RecorderContext& context, OptionsControls& controls)
    : m_ctx(context), m_controls(controls) {
    RecorderState& s = m_ctx.state;
    const auto lengthPart = [this](OptionsControl list, int RecorderState::*part) {
        m_controls.on(list, [this, list, part] {
            m_ctx.state.*part = std::max(0, m_controls.view().listIndex(list));
            recomputeLength();
        });
    };
    lengthPart(kLengthLists[0], &RecorderState::mRecordHrs);
    lengthPart(kLengthLists[1], &RecorderState::mRecordMin);
    lengthPart(kLengthLists[2], &RecorderState::mRecordSec);
    m_controls.on(OptionsControl::optUnlimited, [this] { chooseUnlimited(); });
    m_controls.on(OptionsControl::optSpecify, [this] { chooseSpecify(); });

    // Each action keeps its own copy of i, so it still stores the right index after the loop has
    // ended.
    for (int i = 0; i < kLimitOptionCount; ++i)
        m_controls.on(limitOption(i), [this, i] { m_ctx.state.OptLimitIndex = i; });
    m_controls.on(OptionsControl::txtCustMin,
                  [this] { storeCustom(OptionsControl::txtCustMin, &RecorderState::CustMin); });
    m_controls.on(OptionsControl::txtCustMB,
                  [this] { storeCustom(OptionsControl::txtCustMB, &RecorderState::CustMB); });
    m_controls.on(OptionsControl::chkLimitLenSize, [this] {
        m_ctx.state.LimitLenSize = m_controls.view().isChecked(OptionsControl::chkLimitLenSize);
    });
    m_controls.on(OptionsControl::chkSoundActiv, [this] {
        const bool on = m_controls.view().isChecked(OptionsControl::chkSoundActiv);
        m_ctx.state.UseSoundActiv = on ? 1 : 0;
        m_ctx.engine.record->SetSoundActivation(on);
    });
    // Capturing s by reference reaches the state object itself, not the local name, so the action
    // works after the constructor returns, for as long as that state lives.
    m_controls.on(OptionsControl::optSilNewFile, [&s] { s.CrNewFile = true; });
    m_controls.on(OptionsControl::optSilRemvSil, [&s] { s.CrNewFile = false; });

    m_controls.on(OptionsControl::slAttackDB, [this] {
        const int value = m_controls.view().sliderValue(OptionsControl::slAttackDB);
        m_ctx.state.AttackDB = value;
        m_controls.view().setText(OptionsControl::lblAttackDB, QString::number(value));
        m_ctx.engine.record->SetAttackLevel(value);
    });
    m_controls.on(OptionsControl::slReleaseDB, [this] {
        const int value = m_controls.view().sliderValue(OptionsControl::slReleaseDB);
        m_ctx.state.ReleaseDB = value;
        m_controls.view().setText(OptionsControl::lblReleaseDB, QString::number(value));
        m_ctx.engine.record->SetReleaseLevel(value);
    });
    m_controls.on(OptionsControl::slReleaseMS, [this] {
        // The slider counts in tenths: 15 shows as 1.5 and reaches the engine as 1500.
        const int tenths = m_controls.view().sliderValue(OptionsControl::slReleaseMS);
        m_ctx.state.ReleaseMS = tenths;
        m_controls.view().setText(OptionsControl::lblReleaseMS, QString::number(tenths / 10.0));
        m_ctx.engine.record->SetReleaseTime(tenths * 100);
    });
    m_controls.on(OptionsControl::cmdRestSndActvDef, [this] { restoreActivationDefaults(); });
}

void LengthOptions::recomputeLength() {
    RecorderState& s = m_ctx.state;
    // For example, 1, 2 and 3 give 3600 + 120 + 3 = 3723; the longest choice, 199, 59 and 59,
    // gives 719999.
    s.mLenTotSec = s.mRecordHrs * 3600 + s.mRecordMin * 60 + s.mRecordSec;
}

// The hours, minutes and seconds stay in the state, so chooseSpecify can rebuild the length from
// them.
void LengthOptions::chooseUnlimited() {
    RecorderState& s = m_ctx.state;
    s.mUnlimited = true;
    s.mSpecify = false;
    for (const OptionsControl list : kLengthLists)
        m_controls.view().setEnabled(list, false);
    s.mLenTotSec = kUnlimitedSeconds;
}

void LengthOptions::chooseSpecify() {
    RecorderState& s = m_ctx.state;
    s.mUnlimited = false;
    s.mSpecify = true;
    for (const OptionsControl list : kLengthLists)
        m_controls.view().setEnabled(list, true);
    recomputeLength();
}

void LengthOptions::loadManualLength() {
    RecorderState& s = m_ctx.state;
    OptionsView& view = m_controls.view();
    view.fillList(kLengthLists[0], numbers(199));
    view.fillList(kLengthLists[1], numbers(59));
    view.fillList(kLengthLists[2], numbers(59));
    // Read all three first: each selection recomputes the length from the others.
    const int parts[] = {s.mRecordHrs, s.mRecordMin, s.mRecordSec};
    // Both flags are copied because choosing either option overwrites the pair.
    const bool unlimited = s.mUnlimited;
    const bool specify = s.mSpecify;
    for (int i = 0; i < 3; ++i)
        m_controls.select(kLengthLists[i], parts[i]);
    // Needed because a list already at the right index runs no action. When choosing Unlimited
    // below runs its action, kUnlimitedSeconds replaces this length.
    recomputeLength();
    m_controls.setOption(OptionsControl::optUnlimited, unlimited);
    m_controls.setOption(OptionsControl::optSpecify, specify);
}

void LengthOptions::loadSplitAndActivation() {
    RecorderState& s = m_ctx.state;
    m_controls.check(OptionsControl::chkLimitLenSize, s.LimitLenSize == 1);
    // A stored index outside the six options leaves them as they are instead of reading past the
    // array.
    if (s.OptLimitIndex >= 0 && s.OptLimitIndex < kLimitOptionCount)
        m_controls.setOption(limitOption(s.OptLimitIndex), true);
    m_controls.setText(OptionsControl::txtCustMin, QString::number(s.CustMin));
    m_controls.setText(OptionsControl::txtCustMB, QString::number(s.CustMB));
    m_controls.check(OptionsControl::chkSoundActiv, s.UseSoundActiv == 1);
    // Every start splits at silence unless the user says otherwise again.
    m_controls.setOption(OptionsControl::optSilNewFile, true);
    // Set here too, since setOption runs nothing when the option is already chosen.
    s.CrNewFile = true;

    m_controls.setSlider(OptionsControl::slAttackDB, s.AttackDB);
    m_controls.setSlider(OptionsControl::slReleaseDB, s.ReleaseDB);
    m_controls.setSlider(OptionsControl::slReleaseMS, s.ReleaseMS);
}

void LengthOptions::storeCustom(OptionsControl box, int RecorderState::*setting) {
    // The box shows the number in force, whatever reached it (a key, a paste, the context
    // menu's Paste): digits become it, anything else gives way to it at once. Empty, it is
    // being typed into: the number comes back when the box is left.
    const QString text = m_controls.view().text(box);
    if (text.isEmpty())
        return;
    bool ok = false;
    const int value = text.toInt(&ok);
    const bool digits =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digits && ok) {
        m_ctx.state.*setting = value;
        return;
    }
    m_controls.setText(box, QString::number(m_ctx.state.*setting));
}

void LengthOptions::custBoxLeft(OptionsControl box) {
    if (!m_controls.view().text(box).isEmpty())
        return;
    const int value = box == OptionsControl::txtCustMin ? m_ctx.state.CustMin : m_ctx.state.CustMB;
    m_controls.setText(box, QString::number(value));
}

// Goes through setSlider, so a slider that moves also updates its label, the state and the engine.
void LengthOptions::restoreActivationDefaults() {
    m_controls.setSlider(OptionsControl::slAttackDB, kDefaultAttackDB);
    m_controls.setSlider(OptionsControl::slReleaseDB, kDefaultReleaseDB);
    m_controls.setSlider(OptionsControl::slReleaseMS, kDefaultReleaseTenths);
}

} // namespace sonvale
