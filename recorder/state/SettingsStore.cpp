#include "SettingsStore.h"

#include "SettingRules.h"

#include <QHash>

namespace sonvale {

namespace {

using S = RecorderState;
using D = SettingKey::Default;

constexpr int kAnyInt = std::numeric_limits<int>::max();
constexpr int kMaxHours = 9999;
// The mark mLenTotSec holds while "Unlimited" is chosen (the options set it).
constexpr int kUnlimitedSeconds = 77223853;
constexpr int kShownValueLength = 80;

} // namespace

// The rules keep every value the program writes now or may write later, and nothing that
// would make a control throw, a product overflow or a name leave its folder:
// - ranges the controls share: RecVol 0..65535 (the volume slider), AttackDB and ReleaseDB
//   -91..0 dB and ReleaseMS 1..30 tenths of a second (the sound-activation sliders),
//   MP3vbrQual 0..9 (LAME's steps), minutes and seconds 0..59, StartWeekday 1..7 (Sunday
//   first), OptLimitIndex 0..5 (the six split choices); switches 0..1 (RecOnTop,
//   LimitLenSize, UseSoundActiv).
// - MP3rate 8000..320000 bits per second, so higher rates can come; MP3chan 1..2.
// - hours 0..9999 (AutoHrs, mRecordHrs): more than the lists offer, and the longest
//   specified length stays far below the "Unlimited" mark 77223853 that mLenTotSec holds
//   while Unlimited is chosen; AutoLenTotSec holds at most 9999:59 in seconds.
// - RecDevIndex 0..64 (0 is the default input), RecSourceIndex 1..256: more than a machine
//   offers; the start-up simply finds no such device or source.
// - CustMin and CustMB 0..any: only a negative size is nonsense (0 switches the split off).
// - SaveTop and SaveLeft any number: the window moves itself back onto a screen.
// - The WAV, Ogg Vorbis, FLAC and Opus keys a recording uses hold what their lists offer:
//   WavRate and FLACrate one of 48000, 44100, 22050, 11025, 8000; WavBits 16 or 8; FLACbits
//   16 or 24; FLAClevel 0..8 (FLAC's levels); OPUSrate one of the ten bitrates 256000 ..
//   16000, OPUSmode 0..1 (by bitrate, by quality), OPUSqual 0..10; WavChan, OGGchan, FLACchan and
//   OPUSchan 1..2; OGGqual the Vorbis level × 100, 0..1000 in steps of 100 (the default 400 is
//   level 4).
// - The keys the recorder only carries from start-up to exit (WMA values, OGGrate and the
//   derived WAV values) get wide ranges around what such a format can mean.
// - Texts: OutFileName is made a plain name inside the output folder, OutLoc and LastDirUsed
//   must be absolute (OutLoc ends in "/"), StartDate must not be blank, StartAmPm is "AM" or
//   "PM", StartHr "1".."12"; ShRecScrnShot is a boolean kept as -1 or 0.
const std::vector<SettingKey>& settingKeys() {
    // Never destroyed, like the other tables here: the settings are also written from an
    // exit handler (the display went away), when statics made during the run are gone.
    static const auto& keys = *new const std::vector<SettingKey>{
        {"OutFileName", &S::OutFileName, "FreeTirel", checked(safeBaseName)},
        {"AddDT", &S::AddDT, "True"},
        {"AddNum", &S::AddNum, "False"},
        {"OutLoc", &S::OutLoc, "", checked(absoluteFolder), D::OutputFolder},
        {"ShowToolTips", &S::ShowToolTips, "True"},
        {"MinToSysTray", &S::MinToSysTray, "False"},
        {"RecOnTop", &S::RecOnTop, "0", range(0, 1)},
        {"RecMode", &S::RecMode, "MP3"},
        {"MP3rate", &S::MP3rate, "80000", range(8000, 320000)},
        {"MP3chan", &S::MP3chan, "2", range(1, 2)},
        {"MP3useVbr", &S::MP3useVbr, "False"},
        {"MP3vbrQual", &S::MP3vbrQual, "4", range(0, 9)},
        {"MP3mode", &S::MP3mode, "Auto"},
        {"MP3preset", &S::MP3preset, "Radio"},
        {"WMAprofile", &S::WMAprofile, "10", range(0, 1000)},
        {"WMAqual", &S::WMAqual, "75", range(0, 100)},
        {"OGGqual", &S::OGGqual, "400", checked(vorbisQuality)},
        {"OGGchan", &S::OGGchan, "2", range(1, 2)},
        {"OGGrate", &S::OGGrate, "138", range(0, 100000)},
        {"WavRate", &S::WavRate, "44100", checked(wavSampleRate)},
        {"WavChan", &S::WavChan, "2", range(1, 2)},
        {"WavBits", &S::WavBits, "16", checked(wavSampleBits)},
        {"WavQual", &S::WavQual, "176400", range(1, 768000 * 8 * 8)},
        {"WavBlockAlign", &S::WavBlockAlign, "4", range(1, 64)},
        {"WavFormat", &S::WavFormat, "PCM"},
        {"FLACrate", &S::FLACrate, "44100", checked(wavSampleRate)},
        {"FLACchan", &S::FLACchan, "2", range(1, 2)},
        {"FLACbits", &S::FLACbits, "16", checked(flacSampleBits)},
        {"FLAClevel", &S::FLAClevel, "5", range(0, 8)},
        {"OPUSrate", &S::OPUSrate, "64000", checked(opusBitrate)},
        {"OPUSchan", &S::OPUSchan, "2", range(1, 2)},
        {"OPUSmode", &S::OPUSmode, "0", range(0, 1)},
        {"OPUSqual", &S::OPUSqual, "6", range(0, 10)},
        {"SoundCardCfg", &S::SoundCardCfg, "Default"},
        {"RecOnce", &S::RecOnce, "True"},
        {"RecDaily", &S::RecDaily, "False"},
        {"RecWeekly", &S::RecWeekly, "False"},
        {"StartWeekday", &S::StartWeekday, "1", range(1, 7)},
        {"StartDate", &S::StartDate, "", checked(notBlank), D::Today},
        {"StartAmPm", &S::StartAmPm, "AM", checked(amOrPm)},
        {"StartHr", &S::StartHr, "12", checked(twelveHour)},
        {"StartMin", &S::StartMin, "00", range(0, 59)},
        {"AutoHrs", &S::AutoHrs, "0", range(0, kMaxHours)},
        {"AutoMin", &S::AutoMin, "0", range(0, 59)},
        {"AutoLenTotSec", &S::AutoLenTotSec, "0", range(0, kMaxHours * 3600 + 59 * 60)},
        {"AutoRecScheduled", &S::AutoRecScheduled, "False"},
        {"mRecordHrs", &S::mRecordHrs, "0", range(0, kMaxHours)},
        {"mRecordMin", &S::mRecordMin, "0", range(0, 59)},
        {"mRecordSec", &S::mRecordSec, "0", range(0, 59)},
        {"mUnlimited", &S::mUnlimited, "True"},
        {"mSpecify", &S::mSpecify, "False"},
        {"mLenTotSec", &S::mLenTotSec, "0", range(0, kUnlimitedSeconds)},
        {"ShRecScrnShot", &S::ShRecScrnShot, "0", {-1, 0, booleanNumber}},
        {"LastDirUsed", &S::LastDirUsed, "", checked(absolutePath), D::SystemRoot},
        {"RecDevIndex", &S::RecDevIndex, "1", range(0, 64)},
        {"FirstRun", &S::FirstRun, "True"},
        {"RecSourceIndex", &S::RecSourceIndex, "1", range(1, 256)},
        {"RecVol", &S::RecVol, "32768", range(0, 65535)},
        {"LimitLenSize", &S::LimitLenSize, "0", range(0, 1)},
        {"OptLimitIndex", &S::OptLimitIndex, "4", range(0, 5)},
        {"CustMin", &S::CustMin, "1", range(0, kAnyInt)},
        {"CustMB", &S::CustMB, "2", range(0, kAnyInt)},
        {"UseSoundActiv", &S::UseSoundActiv, "0", range(0, 1)},
        {"CrNewFile", &S::CrNewFile, "True"},
        {"AttackDB", &S::AttackDB, "-40", range(-91, 0)},
        {"ReleaseDB", &S::ReleaseDB, "-40", range(-91, 0)},
        {"ReleaseMS", &S::ReleaseMS, "1", range(1, 30)},
        {"PreviewLvl", &S::PreviewLvl, "True"},
        {"PreRecordSec", &S::PreRecordSec, "0", range(0, 60)},
        {"ScheduleFiredIn", &S::ScheduleFiredIn, ""},
        {"RecDevName", &S::RecDevName, ""},
        {"RecSourceName", &S::RecSourceName, ""},
        {"SaveTop", &S::SaveTop, "200"},
        {"SaveLeft", &S::SaveLeft, "200"},
    };
    return keys;
}

const QStringList& optionKeys() {
    static const auto& keys = *new const QStringList{
        "OutFileName",   "AddDT",         "AddNum",        "OutLoc",           "ShowToolTips",
        "MinToSysTray",  "RecOnTop",      "RecOnce",       "RecDaily",         "RecWeekly",
        "StartWeekday",  "StartDate",     "StartAmPm",     "StartHr",          "StartMin",
        "AutoHrs",       "AutoMin",       "AutoLenTotSec", "AutoRecScheduled", "mRecordHrs",
        "mRecordMin",    "mRecordSec",    "mUnlimited",    "mSpecify",         "mLenTotSec",
        "ShRecScrnShot", "RecDevIndex",   "LimitLenSize",  "OptLimitIndex",    "CustMin",
        "CustMB",        "UseSoundActiv", "CrNewFile",     "AttackDB",         "ReleaseDB",
        "ReleaseMS",     "PreviewLvl"};
    return keys;
}

const QStringList& exitKeys() {
    static const auto& keys = *new const QStringList{
        "RecMode",   "MP3rate",     "MP3chan",      "MP3useVbr",  "MP3vbrQual",   "MP3mode",
        "MP3preset", "WavRate",     "WavChan",      "WavBits",    "WavQual",      "WavBlockAlign",
        "WavFormat", "LastDirUsed", "SoundCardCfg", "WMAqual",    "WMAprofile",   "OGGrate",
        "OGGqual",   "OGGchan",     "FLACrate",     "FLACchan",   "FLACbits",     "FLAClevel",
        "OPUSrate",  "OPUSchan",    "OPUSmode",     "OPUSqual",   "FirstRun",     "RecSourceIndex",
        "RecVol",    "SaveTop",     "SaveLeft",     "RecDevName", "RecSourceName"};
    return keys;
}

const QStringList& shownExitKeys() {
    // The exit's keys but the window's place, the folder last played from and the first-run
    // mark, which the dialog does not show.
    static const auto& keys = *new const QStringList([] {
        QStringList shown = exitKeys();
        for (const char* key : {"LastDirUsed", "SoundCardCfg", "FirstRun", "SaveTop", "SaveLeft"})
            shown.removeAll(QLatin1String(key));
        return shown;
    }());
    return keys;
}

std::optional<bool> parseBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0.0;
}

std::optional<int> parseInt(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString defaultText(const SettingKey& key, const MachineDefaults& machine) {
    switch (key.defaultKind) {
    case D::OutputFolder:
        return machine.systemDriveRoot + QStringLiteral("My Recordings/");
    case D::SystemRoot:
        return machine.systemDriveRoot;
    case D::Today:
        return machine.today;
    case D::Fixed:
        break;
    }
    return QString::fromLatin1(key.defaultText);
}

namespace {

// Applies text to the member; false when the text does not convert to its type or breaks
// the rule (when one is given).
bool assign(RecorderState& state, const SettingKey::Member& member, const QString& stored,
            const SettingRule* rule) {
    QString text = stored;
    if (rule && rule->check) {
        const auto usable = rule->check(stored);
        if (!usable)
            return false;
        text = *usable;
    }
    return std::visit(
        [&](auto pointer) {
            using T = std::remove_reference_t<decltype(state.*pointer)>;
            if constexpr (std::is_same_v<T, QString>) {
                state.*pointer = text;
                return true;
            } else if constexpr (std::is_same_v<T, int>) {
                const auto value = parseInt(text);
                const bool usable =
                    value && (!rule || (*value >= rule->minimum && *value <= rule->maximum));
                if (usable)
                    state.*pointer = *value;
                return usable;
            } else {
                const auto value = parseBool(text);
                if (value)
                    state.*pointer = *value;
                return value.has_value();
            }
        },
        member);
}

const SettingKey* findKey(const QString& name) {
    static const auto& byName = *new const QHash<QString, const SettingKey*>([] {
        QHash<QString, const SettingKey*> map;
        for (const SettingKey& key : settingKeys())
            map.insert(QString::fromLatin1(key.name), &key);
        return map;
    }());
    return byName.value(name, nullptr);
}

} // namespace

void loadSettings(RecorderState& state, SettingsBackend& store, const MachineDefaults& machine) {
    for (const SettingKey& key : settingKeys()) {
        const QString fallback = defaultText(key, machine);
        const auto stored = store.read(QString::fromLatin1(key.name));
        if (stored && assign(state, key.member, *stored, &key.rule))
            continue;
        if (stored) {
            qWarning("Setting %s=\"%s\" cannot be used; its default \"%s\" applies", key.name,
                     qPrintable(stored->left(kShownValueLength)), qPrintable(fallback));
        }
        // Defaults are the program's own: they need no check.
        assign(state, key.member, fallback, nullptr);
    }
}

QString storedText(const RecorderState& state, const QString& name) {
    const SettingKey* key = findKey(name);
    Q_ASSERT_X(key, "storedText", "unknown settings key");
    if (!key)
        return {};
    return std::visit(
        [&](auto pointer) -> QString {
            const auto& value = state.*pointer;
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>)
                return value;
            else if constexpr (std::is_same_v<T, int>)
                return QString::number(value);
            else
                return boolText(value);
        },
        key->member);
}

void writeSettings(const RecorderState& state, SettingsBackend& store, const QStringList& keys) {
    for (const QString& key : keys)
        store.write(key, storedText(state, key));
}

} // namespace sonvale
