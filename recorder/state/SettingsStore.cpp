#include "SettingsStore.h"

#include <QHash>

namespace sonvale {

namespace {

using S = RecorderState;
using D = SettingKey::Default;

} // namespace

const std::vector<SettingKey>& settingKeys() {
    static const std::vector<SettingKey> keys = {
        {"OutFileName", &S::OutFileName, "FreeTirel"},
        {"AddDT", &S::AddDT, "True"},
        {"AddNum", &S::AddNum, "False"},
        {"OutLoc", &S::OutLoc, "", D::OutputFolder},
        {"ShowToolTips", &S::ShowToolTips, "True"},
        {"MinToSysTray", &S::MinToSysTray, "False"},
        {"RecOnTop", &S::RecOnTop, "0"},
        {"RecMode", &S::RecMode, "MP3"},
        {"MP3rate", &S::MP3rate, "80000"},
        {"MP3chan", &S::MP3chan, "2"},
        {"MP3useVbr", &S::MP3useVbr, "False"},
        {"MP3vbrQual", &S::MP3vbrQual, "4"},
        {"MP3mode", &S::MP3mode, "Auto"},
        {"MP3preset", &S::MP3preset, "Radio"},
        {"WMAprofile", &S::WMAprofile, "10"},
        {"WMAqual", &S::WMAqual, "75"},
        {"OGGqual", &S::OGGqual, "400"},
        {"OGGchan", &S::OGGchan, "2"},
        {"OGGrate", &S::OGGrate, "138"},
        {"WavRate", &S::WavRate, "44100"},
        {"WavChan", &S::WavChan, "2"},
        {"WavBits", &S::WavBits, "16"},
        {"WavQual", &S::WavQual, "176400"},
        {"WavBlockAlign", &S::WavBlockAlign, "4"},
        {"WavFormat", &S::WavFormat, "PCM"},
        {"SoundCardCfg", &S::SoundCardCfg, "Default"},
        {"RecOnce", &S::RecOnce, "True"},
        {"RecDaily", &S::RecDaily, "False"},
        {"RecWeekly", &S::RecWeekly, "False"},
        {"StartWeekday", &S::StartWeekday, "1"},
        {"StartDate", &S::StartDate, "", D::Today},
        {"StartAmPm", &S::StartAmPm, "AM"},
        {"StartHr", &S::StartHr, "12"},
        {"StartMin", &S::StartMin, "00"},
        {"AutoHrs", &S::AutoHrs, "0"},
        {"AutoMin", &S::AutoMin, "0"},
        {"AutoLenTotSec", &S::AutoLenTotSec, "0"},
        {"AutoRecScheduled", &S::AutoRecScheduled, "False"},
        {"mRecordHrs", &S::mRecordHrs, "0"},
        {"mRecordMin", &S::mRecordMin, "0"},
        {"mRecordSec", &S::mRecordSec, "0"},
        {"mUnlimited", &S::mUnlimited, "True"},
        {"mSpecify", &S::mSpecify, "False"},
        {"mLenTotSec", &S::mLenTotSec, "0"},
        {"ShRecScrnShot", &S::ShRecScrnShot, "0"},
        {"LastDirUsed", &S::LastDirUsed, "", D::SystemRoot},
        {"RecDevIndex", &S::RecDevIndex, "1"},
        {"FirstRun", &S::FirstRun, "True"},
        {"RecSourceIndex", &S::RecSourceIndex, "1"},
        {"RecVol", &S::RecVol, "32768"},
        {"LimitLenSize", &S::LimitLenSize, "0"},
        {"OptLimitIndex", &S::OptLimitIndex, "4"},
        {"CustMin", &S::CustMin, "1"},
        {"CustMB", &S::CustMB, "2"},
        {"UseSoundActiv", &S::UseSoundActiv, "0"},
        {"CrNewFile", &S::CrNewFile, "True"},
        {"AttackDB", &S::AttackDB, "-40"},
        {"ReleaseDB", &S::ReleaseDB, "-40"},
        {"ReleaseMS", &S::ReleaseMS, "1"},
        {"PreviewLvl", &S::PreviewLvl, "True"},
        {"SaveTop", &S::SaveTop, "200"},
        {"SaveLeft", &S::SaveLeft, "200"},
    };
    return keys;
}

const QStringList& optionKeys() {
    static const QStringList keys = {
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
    static const QStringList keys = {
        "RecMode",  "MP3rate",        "MP3chan",   "MP3useVbr",   "MP3vbrQual",
        "MP3mode",  "MP3preset",      "WavRate",   "WavChan",     "WavBits",
        "WavQual",  "WavBlockAlign",  "WavFormat", "LastDirUsed", "SoundCardCfg",
        "WMAqual",  "WMAprofile",     "OGGrate",   "OGGqual",     "OGGchan",
        "FirstRun", "RecSourceIndex", "RecVol",    "SaveTop",     "SaveLeft"};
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

// Applies text to the member; false when the text does not convert to its type.
bool assign(RecorderState& state, const SettingKey::Member& member, const QString& text) {
    return std::visit(
        [&](auto pointer) {
            using T = std::remove_reference_t<decltype(state.*pointer)>;
            if constexpr (std::is_same_v<T, QString>) {
                state.*pointer = text;
                return true;
            } else if constexpr (std::is_same_v<T, int>) {
                const auto value = parseInt(text);
                if (value)
                    state.*pointer = *value;
                return value.has_value();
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
    static const QHash<QString, const SettingKey*> byName = [] {
        QHash<QString, const SettingKey*> map;
        for (const SettingKey& key : settingKeys())
            map.insert(QString::fromLatin1(key.name), &key);
        return map;
    }();
    return byName.value(name, nullptr);
}

} // namespace

void loadSettings(RecorderState& state, SettingsBackend& store, const MachineDefaults& machine) {
    for (const SettingKey& key : settingKeys()) {
        const QString fallback = defaultText(key, machine);
        const auto stored = store.read(QString::fromLatin1(key.name));
        if (!stored || !assign(state, key.member, *stored))
            assign(state, key.member, fallback);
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
