#pragma once

// The controls of each window that the logic addresses, as typed ids. The names are the
// controls' object names on the real windows (tests and tool-tips use them too): each list
// below is the one place a name is spelt, so a name the logic misspells does not build, and
// a window that lacks one stops at start-up with the name.

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

// clang-format off
#define SONVALE_MAIN_CONTROLS(X)                                                                   \
    X(cmdRecMan) X(cmdStopMan) X(cmdPause) X(cmdPlay) X(cmdPlayOpen) X(cmdPreview) X(cmdOptions)  \
    X(cmdHelp) X(imgCloseX) X(imgMin) X(asbRedOn) X(asbRedOff) X(asbClockOn)                      \
    X(lblFileName) X(lblPlayFilename) X(lblTotPlayTime) X(lblElapsedTime) X(lblRecStatus)          \
    X(lblMainSchedStatus) X(lblMlength) X(lblAutoSplit) X(lblSilDetect) X(lblPreRecord) X(lblSettings) \
    X(lblRecInput)

#define SONVALE_OPTIONS_CONTROLS(X)                                                                \
    X(optMP3) X(optWMA) X(optOGG) X(optWAV) X(picSetMP3) X(picSetWMA) X(picSetOGG) X(picSetWAV)    \
    X(cmbUseVbrCbr) X(Label22) X(cmbMP3rate) X(cmbMP3vbrRate) X(cmbMP3chan) X(cmbWMAprofile)      \
    X(cmbOGGqual) X(cmbOGGchan) X(cmbWavRate) X(cmbWavChan) X(cmbWavBits) X(cmdRestoreDefaults)    \
    X(optFLAC) X(optOPUS) X(picSetFLAC) X(picSetOPUS) X(cmbFLACrate) X(cmbFLACchan) X(cmbFLACbits)  \
    X(cmbFLAClevel) X(cmbOPUSmode) X(cmbOPUSrate) X(cmbOPUSqual) X(cmbOPUSchan)                    \
    X(lblRecDiskSpace) X(cboDevices) X(cboInputSources) X(slRecVol) X(lblVolPerc) X(cmdPlayVol)    \
    X(optAutoSetLvl) X(optPreviewLvl) X(cmdGo) X(slProgRecLvl)                                     \
    X(optUnlimited) X(optSpecify) X(cmbManHrs) X(cmbManMin) X(cmbManSec)                           \
    X(txtOutFile) X(optAddDateTime) X(optAddNum)                                                   \
    X(chkKeepOnTop) X(chkShowToolTips) X(chkMinToSysTray) X(chkWinStartup)                         \
    X(chkPreRecord) X(cmbPreRecordSec)                                                             \
    X(chkSoundActiv) X(optSilNewFile) X(optSilRemvSil) X(slAttackDB) X(lblAttackDB)               \
    X(slReleaseDB) X(lblReleaseDB) X(slReleaseMS) X(lblReleaseMS) X(cmdRestSndActvDef)             \
    X(chkLimitLenSize) X(optLimit0) X(optLimit1) X(optLimit2) X(optLimit3) X(optLimit4)            \
    X(optLimit5) X(txtCustMin) X(txtCustMB)                                                        \
    X(lblOutPath) X(cmdSelectLocation) X(imgMin) X(cmdOKrecSettings)

#define SONVALE_SCHEDULE_CONTROLS(X)                                                               \
    X(optRecOnce) X(optRecDaily) X(optRecWeekly) X(lblOptRecOnce) X(lblOptRecDaily)                \
    X(lblOptRecWeekly) X(lblStartDate) X(dtpDate) X(cmbWeekday) X(lblRecDaily) X(cmbStartHr)       \
    X(cmbStartMin) X(cmbStartAmPm) X(cmbHrs) X(cmbMin) X(cmdSetAutoRec) X(cmdAutoRecCancel)        \
    X(asbClock2) X(lblAutoRecScheduled) X(fraOnceDaily)
// clang-format on

#define SONVALE_CONTROL_ID(name) name,
#define SONVALE_CONTROL_NAME(name) #name,

namespace sonvale {

enum class MainControl { SONVALE_MAIN_CONTROLS(SONVALE_CONTROL_ID) };
enum class OptionsControl { SONVALE_OPTIONS_CONTROLS(SONVALE_CONTROL_ID) };
enum class ScheduleControl { SONVALE_SCHEDULE_CONTROLS(SONVALE_CONTROL_ID) };

// Each window's names, in the order of its ids.
template <typename Id> struct ControlNames;
template <> struct ControlNames<MainControl> {
    static constexpr std::array kNames{SONVALE_MAIN_CONTROLS(SONVALE_CONTROL_NAME)};
};
template <> struct ControlNames<OptionsControl> {
    static constexpr std::array kNames{SONVALE_OPTIONS_CONTROLS(SONVALE_CONTROL_NAME)};
};
template <> struct ControlNames<ScheduleControl> {
    static constexpr std::array kNames{SONVALE_SCHEDULE_CONTROLS(SONVALE_CONTROL_NAME)};
};

template <typename Id> constexpr std::size_t kControlCount = ControlNames<Id>::kNames.size();

template <typename Id> constexpr std::size_t indexOf(Id id) {
    return static_cast<std::size_t>(id);
}

template <typename Id> QString nameOf(Id id) {
    return QString::fromLatin1(ControlNames<Id>::kNames[indexOf(id)]);
}

// The id a window's control of that object name has; nullopt for a name not in its list.
template <typename Id> std::optional<Id> controlNamed(const QString& name) {
    const auto& names = ControlNames<Id>::kNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1StringView(names[i]))
            return static_cast<Id>(i);
    }
    return std::nullopt;
}

// What runs when the user acts on a control of a window. The window reports its controls'
// acts by id; a control that reports acts and has no action is a wiring fault, found at
// start-up with its name (requireActionFor) instead of a click that does nothing.
template <typename Id> class ControlActions {
public:
    using Action = std::function<void()>;

    void on(Id id, Action action) { m_actions[indexOf(id)] = std::move(action); }
    bool has(Id id) const { return static_cast<bool>(m_actions[indexOf(id)]); }
    void run(Id id) const {
        if (const Action& action = m_actions[indexOf(id)])
            action();
    }
    void requireActionFor(Id id) const {
        if (!has(id))
            qFatal("The control \"%s\" reports the user's changes, but nothing acts on them",
                   qPrintable(nameOf(id)));
    }

private:
    std::array<Action, kControlCount<Id>> m_actions;
};

} // namespace sonvale

#undef SONVALE_CONTROL_ID
#undef SONVALE_CONTROL_NAME
