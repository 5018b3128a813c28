/*
 * Checks how recorder settings pass between a key/text store and a RecorderState, first with an
 * in-memory store and then with a real INI file. The store tests follow one path: put texts in the
 * store, call loadSettings, and compare the fields or their storedText with literals. The writer
 * test goes the other way and looks at the order of keys the store noted down. The INI tests put
 * the file backend in the same place and add what a real file brings: special characters, damaged
 * content and paths that cannot be written. Defaults that depend on the computer come from
 * kMachine, so results do not vary with the user or the day.
 */
#include "MemoryStore.h"
#include "state/SettingsBackend.h"
#include "state/SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sonvale;

namespace {

// A fixed home folder and date. The expected texts below are derived from them: LastDirUsed is the
// folder itself, OutLoc is the folder plus "My Recordings/", and StartDate is the date. Changing a
// value here means changing those literals as well.
const MachineDefaults kMachine{QStringLiteral("/home/ann/"), QStringLiteral("12/13/2023")};

// Gives an empty array both for an empty file and for one that cannot be opened, so a comparison
// with non-empty bytes also proves that the file exists.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The two parsers are checked side by side on the same text because they accept different sets. An
// empty optional means the text could not be read as that type, which is not the same as false or
// 0.
TEST(SettingsText, BooleansAndNumbersReadTolerantly) {
    struct Case {
        const char* text;
        std::optional<bool> asBool;
        std::optional<int> asInt;
    };
    // Words are read as booleans without regard to case but are no integers. A number is true when
    // it is not zero, even where it does not fit an int: "2.5" and "99999999999" are true, yet
    // parseInt refuses both. " 5 " shows that surrounding blanks are ignored, and "00" that zero
    // may be written longer.
    const Case cases[] = {
        {"True", true, std::nullopt},
        {"tRUE", true, std::nullopt},
        {"FALSE", false, std::nullopt},
        {"-1", true, -1},
        {"1", true, 1},
        {"0", false, 0},
        {"00", false, 0},
        {" 5 ", true, 5},
        {"2.5", true, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"99999999999", true, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the text in a failure message, since the two checks below are the same lines for
        // each case.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseBool(QString::fromLatin1(c.text)), c.asBool);
        EXPECT_EQ(parseInt(QString::fromLatin1(c.text)), c.asInt);
    }
}

TEST(SettingsStore, EmptyStoreGivesEveryDefault) {
    // Written out here, not taken from the table under test, so that a wrong entry there
    // cannot agree with itself. In the order start-up reads the keys.
    const std::pair<const char*, const char*> expected[] = {
        {"OutFileName", "FreeTirel"},
        {"AddDT", "True"},
        {"AddNum", "False"},
        {"OutLoc", "/home/ann/My Recordings/"},
        {"ShowToolTips", "True"},
        {"MinToSysTray", "False"},
        {"RecOnTop", "0"},
        {"RecMode", "MP3"},
        {"MP3rate", "80000"},
        {"MP3chan", "2"},
        {"MP3useVbr", "False"},
        {"MP3vbrQual", "4"},
        {"MP3mode", "Auto"},
        {"MP3preset", "Radio"},
        {"WMAprofile", "10"},
        {"WMAqual", "75"},
        {"OGGqual", "400"},
        {"OGGchan", "2"},
        {"OGGrate", "138"},
        {"WavRate", "44100"},
        {"WavChan", "2"},
        {"WavBits", "16"},
        {"WavQual", "176400"},
        {"WavBlockAlign", "4"},
        {"WavFormat", "PCM"},
        {"FLACrate", "44100"},
        {"FLACchan", "2"},
        {"FLACbits", "16"},
        {"FLAClevel", "5"},
        {"OPUSrate", "64000"},
        {"OPUSchan", "2"},
        {"OPUSmode", "0"},
        {"OPUSqual", "6"},
        {"SoundCardCfg", "Default"},
        {"RecOnce", "True"},
        {"RecDaily", "False"},
        {"RecWeekly", "False"},
        {"StartWeekday", "1"},
        {"StartDate", "12/13/2023"},
        {"StartAmPm", "AM"},
        {"StartHr", "12"},
        {"StartMin", "0"},
        {"AutoHrs", "0"},
        {"AutoMin", "0"},
        {"AutoLenTotSec", "0"},
        {"AutoRecScheduled", "False"},
        {"mRecordHrs", "0"},
        {"mRecordMin", "0"},
        {"mRecordSec", "0"},
        {"mUnlimited", "True"},
        {"mSpecify", "False"},
        {"mLenTotSec", "0"},
        {"ShRecScrnShot", "0"},
        {"LastDirUsed", "/home/ann/"},
        {"RecDevIndex", "1"},
        {"FirstRun", "True"},
        {"RecSourceIndex", "1"},
        {"RecVol", "32768"},
        {"LimitLenSize", "0"},
        {"OptLimitIndex", "4"},
        {"CustMin", "1"},
        {"CustMB", "2"},
        {"UseSoundActiv", "0"},
        {"CrNewFile", "True"},
        {"AttackDB", "-40"},
        {"ReleaseDB", "-40"},
        {"ReleaseMS", "1"},
        {"PreviewLvl", "True"},
        {"PreRecordSec", "0"},
        {"ScheduleFiredIn", ""},
        {"RecDevName", ""},
        {"RecSourceName", ""},
        {"SaveTop", "200"},
        {"SaveLeft", "200"},
    };
    // With no values in the store each key takes the path for a missing entry.
    test::MemoryStore store;
    RecorderState state;
    state.RecVol = 1; // prove the load overwrites
    // StartHr is held as text, so this covers a string field next to the numeric RecVol above.
    state.StartHr = QStringLiteral("3");
    loadSettings(state, store, kMachine);
    // An ASSERT and not an EXPECT, because the loop indexes both lists by the same i and would run
    // past the end of a shorter settingKeys().
    ASSERT_EQ(settingKeys().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& [name, text] = expected[i];
        SCOPED_TRACE(name);
        // Compares position by position, so inserting or moving a key in settingKeys() fails here
        // even if its default is right.
        EXPECT_STREQ(settingKeys()[i].name, name);
        EXPECT_EQ(storedText(state, QString::fromLatin1(name)), QString::fromLatin1(text));
    }
    // Looks at the integer field itself, while the loop above sees it only through storedText.
    EXPECT_EQ(state.StartMin, 0);
}

// Each case stores one key and leaves the others missing, so the result depends on that key's rule
// alone. A value outside its range is replaced by the default and not moved to the nearest edge:
// RecVol 65536 gives 32768, not 65535.
TEST(SettingsStore, ValuesOutsideTheirRuleGiveTheDefaultAndEdgesAreKept) {
    struct Case {
        const char* key;
        const char* stored;
        const char* expected;
    };
    // Limits come in pairs, the last value kept and the first one refused, such as StartMin 59 and
    // 60. Some texts are rewritten instead of refused: StartHr "07" becomes "7", a true
    // ShRecScrnShot becomes -1, and an absolute OutLoc gains its closing slash. File names lose
    // path separators, forbidden characters and leading dots or blanks, so "..\\..\\etc" ends as
    // "etc". If nothing is left, as with "..", the default applies, but a name stored empty stays
    // empty.
    const Case cases[] = {
        {"RecVol", "-1", "32768"},
        {"RecVol", "65536", "32768"},
        {"RecVol", "99999999", "32768"},
        {"RecVol", "99999999999", "32768"},
        {"RecVol", "0", "0"},
        {"RecVol", "65535", "65535"},
        {"MP3rate", "-5", "80000"},
        {"MP3rate", "320000", "320000"},
        {"MP3rate", "7999", "80000"},
        {"MP3chan", "7", "2"},
        {"MP3chan", "1", "1"},
        {"MP3vbrQual", "10", "4"},
        {"MP3vbrQual", "-1", "4"},
        {"MP3vbrQual", "9", "9"},
        {"MP3vbrQual", "0", "0"},
        {"RecDevIndex", "999", "1"},
        {"RecDevIndex", "0", "0"},
        {"RecSourceIndex", "0", "1"},
        {"RecOnTop", "2", "0"},
        {"OptLimitIndex", "6", "4"},
        {"CustMin", "-3", "1"},
        {"CustMB", "0", "0"},
        {"AttackDB", "1", "-40"},
        {"AttackDB", "-91", "-91"},
        {"ReleaseDB", "-92", "-40"},
        {"ReleaseMS", "0", "1"},
        {"ReleaseMS", "30", "30"},
        {"StartWeekday", "8", "1"},
        {"StartMin", "60", "0"},
        {"StartMin", "59", "59"},
        {"mRecordHrs", "10000", "0"},
        {"mLenTotSec", "77223853", "77223853"},
        {"mLenTotSec", "77223854", "0"},
        {"SaveTop", "-999999999", "-999999999"},
        {"ShRecScrnShot", "True", "-1"},
        {"ShRecScrnShot", "1", "-1"},
        {"ShRecScrnShot", "0", "0"},
        {"ShRecScrnShot", "often", "0"},
        {"StartAmPm", "PM", "PM"},
        {"StartAmPm", "pm", "AM"},
        {"StartHr", "13", "12"},
        {"StartHr", "0", "12"},
        {"StartHr", "07", "7"},
        {"StartDate", " ", "12/13/2023"},
        {"OutFileName", "../x", "x"},
        {"OutFileName", "a/b", "ab"},
        {"OutFileName", "/abs", "abs"},
        {"OutFileName", "..\\..\\etc", "etc"},
        {"OutFileName", " .hidden", "hidden"},
        {"OutFileName", "a:b*c?\"<>|d", "abcd"},
        {"OutFileName", "Night..show", "Night..show"},
        {"OutFileName", "..", "FreeTirel"},
        {"OutFileName", "/", "FreeTirel"},
        {"OutFileName", "", ""},
        {"OutLoc", "/data/music", "/data/music/"},
        {"OutLoc", "/data/music/", "/data/music/"},
        {"OutLoc", "music/", "/home/ann/My Recordings/"},
        {"OutLoc", "C:\\My Recordings\\", "/home/ann/My Recordings/"},
        {"LastDirUsed", "relative", "/home/ann/"},
        {"AddDT", "perhaps", "True"},
    };
    for (const Case& c : cases) {
        // Key and stored text together identify the case, as one key appears in several rows.
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        test::MemoryStore store;
        store.values.insert(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        // A new state and store for each case keep a value from an earlier row out of the result.
        RecorderState state;
        loadSettings(state, store, kMachine);
        EXPECT_EQ(storedText(state, QString::fromLatin1(c.key)), QString::fromLatin1(c.expected));
    }
}

// Loads good and bad entries together, to show that a bad one falls back alone and does not
// disturb its neighbours. The fields are read directly, so the conversion to int, bool or text is
// checked without storedText.
TEST(SettingsStore, StoredValuesAreConvertedAndBadOnesFallBackToTheirDefault) {
    test::MemoryStore store;
    // "0" and "-1" stand for false and true here, and "loud" and "maybe" cannot be converted. The
    // comma in OutLoc must stay part of a single text and not split it into a list.
    store.values = {{"StartMin", "5"},        {"ShRecScrnShot", "-1"}, {"AddDT", "0"},
                    {"MinToSysTray", "-1"},   {"RecVol", "loud"},      {"MP3useVbr", "maybe"},
                    {"OutLoc", "/data/a,b/"}, {"AttackDB", "-12"},     {"SaveTop", "100"}};
    RecorderState state;
    loadSettings(state, store, kMachine);
    EXPECT_EQ(state.StartMin, 5);
    EXPECT_EQ(state.ShRecScrnShot, -1);
    EXPECT_FALSE(state.AddDT);
    EXPECT_TRUE(state.MinToSysTray);
    EXPECT_EQ(state.RecVol, 32768);
    EXPECT_FALSE(state.MP3useVbr);
    EXPECT_EQ(state.OutLoc, QStringLiteral("/data/a,b/"));
    EXPECT_EQ(state.AttackDB, -12);
    EXPECT_EQ(state.SaveTop, 100);
}

// The order matters as well as the content: the list comparisons below fail on a moved, missing or
// repeated key. PreRecordSec and ScheduleFiredIn are in neither list, so neither writer may store
// them.
TEST(SettingsStore, WritersStoreTheirKeysInOrderAndInTextForm) {
    const QStringList optionOrder = {
        "OutFileName",   "AddDT",         "AddNum",        "OutLoc",           "ShowToolTips",
        "MinToSysTray",  "RecOnTop",      "RecOnce",       "RecDaily",         "RecWeekly",
        "StartWeekday",  "StartDate",     "StartAmPm",     "StartHr",          "StartMin",
        "AutoHrs",       "AutoMin",       "AutoLenTotSec", "AutoRecScheduled", "mRecordHrs",
        "mRecordMin",    "mRecordSec",    "mUnlimited",    "mSpecify",         "mLenTotSec",
        "ShRecScrnShot", "RecDevIndex",   "LimitLenSize",  "OptLimitIndex",    "CustMin",
        "CustMB",        "UseSoundActiv", "CrNewFile",     "AttackDB",         "ReleaseDB",
        "ReleaseMS",     "PreviewLvl"};
    const QStringList exitOrder = {
        "RecMode",   "MP3rate",     "MP3chan",      "MP3useVbr",  "MP3vbrQual",   "MP3mode",
        "MP3preset", "WavRate",     "WavChan",      "WavBits",    "WavQual",      "WavBlockAlign",
        "WavFormat", "LastDirUsed", "SoundCardCfg", "WMAqual",    "WMAprofile",   "OGGrate",
        "OGGqual",   "OGGchan",     "FLACrate",     "FLACchan",   "FLACbits",     "FLAClevel",
        "OPUSrate",  "OPUSchan",    "OPUSmode",     "OPUSqual",   "FirstRun",     "RecSourceIndex",
        "RecVol",    "SaveTop",     "SaveLeft",     "RecDevName", "RecSourceName"};
    test::MemoryStore store;
    RecorderState state;
    loadSettings(state, store, kMachine);
    // Both differ from their defaults and show the two text forms: ShRecScrnShot is a number and
    // is written "-1", while AddDT is a bool and is written "False".
    state.ShRecScrnShot = -1;
    state.AddDT = false;
    state.AttackDB = -40;

    // OK: the options, then what the dialog shows of the exit's keys.
    const QStringList shownOrder = {
        "RecMode",   "MP3rate",  "MP3chan",        "MP3useVbr", "MP3vbrQual", "MP3mode",
        "MP3preset", "WavRate",  "WavChan",        "WavBits",   "WavQual",    "WavBlockAlign",
        "WavFormat", "WMAqual",  "WMAprofile",     "OGGrate",   "OGGqual",    "OGGchan",
        "FLACrate",  "FLACchan", "FLACbits",       "FLAClevel", "OPUSrate",   "OPUSchan",
        "OPUSmode",  "OPUSqual", "RecSourceIndex", "RecVol",    "RecDevName", "RecSourceName"};
    SaveOptions(state, store);
    EXPECT_EQ(store.writes, optionOrder + shownOrder);
    EXPECT_EQ(store.values.value("AddDT"), "False");
    EXPECT_EQ(store.values.value("ShowToolTips"), "True");
    EXPECT_EQ(store.values.value("ShRecScrnShot"), "-1");
    EXPECT_EQ(store.values.value("AttackDB"), "-40");
    EXPECT_EQ(store.values.value("mLenTotSec"), "0");

    // Forgets the keys written by SaveOptions, so that the next comparison sees the exit's writes
    // alone.
    store.writes.clear();
    writeSettings(state, store, exitKeys());
    EXPECT_EQ(store.writes, exitOrder);
    EXPECT_EQ(store.values.value("MP3rate"), "80000");
    EXPECT_EQ(store.values.value("FirstRun"), "True");
}

TEST(IniSettings, RoundTripsThroughTheFileInTheSettingsSection) {
    QTemporaryDir dir;
    // The sonvale folder does not exist yet, so the round trip also needs it to be created on the
    // way to the file.
    const QString path = dir.filePath(QStringLiteral("sonvale/sonvale.ini"));
    RecorderState written;
    test::MemoryStore none;
    // Fills the state with defaults first, so each key has a valid value to write and compare.
    loadSettings(written, none, kMachine);
    // Comma, quotes, semicolon and percent sign can each have a meaning in an INI file, and a
    // leading @ marks special values in the QSettings format. Without proper escaping these texts
    // would come back changed.
    written.OutLoc = QStringLiteral("/data/radio, \"talk\"; 100%/");
    written.OutFileName = QStringLiteral("@Night show");
    written.RecVol = 12345;
    written.ShRecScrnShot = -1;
    {
        // The inner scope ends this backend before the file is read again, so the values checked
        // later come from the disk. A file that does not exist yet is a normal first start and
        // gives no warning.
        IniSettingsBackend store(path);
        EXPECT_TRUE(store.warning().isEmpty());
        SaveOptions(written, store);
        writeSettings(written, store, exitKeys());
        EXPECT_TRUE(store.flush());
    }
    const QString text = QString::fromUtf8(fileBytes(path));
    EXPECT_TRUE(text.startsWith(QLatin1String("[Settings]"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QLatin1String("AddDT=True")));
    EXPECT_TRUE(text.contains(QLatin1String("AttackDB=-40")));

    IniSettingsBackend reread(path);
    RecorderState read;
    loadSettings(read, reread, kMachine);
    // Goes through the whole key table, including the keys that neither writer stores. Those agree
    // because both states hold their default.
    for (const SettingKey& key : settingKeys()) {
        const QString name = QString::fromLatin1(key.name);
        EXPECT_EQ(storedText(read, name), storedText(written, name)) << key.name;
    }
}

TEST(IniSettings, DamagedFileIsKeptAsideAndDefaultsApply) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sonvale.ini"));
    // Begins with a valid section and a RecVol of 100, so the default found below proves that the
    // file is given up as a whole and not read up to the damage.
    QByteArray garbage("[Settings]\nRecVol=100\n");
    // The zero byte is appended on its own because building a QByteArray from a literal stops at
    // the first one. The next piece passes its length, 12, explicitly.
    garbage.append('\0');
    garbage.append("\xff\xfe binary \x01\x02", 12);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    IniSettingsBackend store(path);
    EXPECT_FALSE(store.warning().isEmpty());
    RecorderState state;
    loadSettings(state, store, kMachine);
    EXPECT_EQ(state.RecVol, 32768);
    // The copy must match byte for byte, so the user's old content can still be recovered from it.
    EXPECT_EQ(fileBytes(path + QStringLiteral(".corrupt")), garbage);

    // After the damage the same backend must still be able to save, and the new file must open
    // without a warning.
    state.RecVol = 7;
    writeSettings(state, store, exitKeys());
    EXPECT_TRUE(store.flush());
    IniSettingsBackend again(path);
    EXPECT_TRUE(again.warning().isEmpty());
    EXPECT_EQ(again.read(QStringLiteral("RecVol")), QStringLiteral("7"));
}

TEST(IniSettings, UnusableLocationsNeitherCrashNorClaimSuccess) {
    QTemporaryDir dir;
    // A folder where the file should be: it cannot be read, and is left alone.
    const QString folderPath = dir.filePath(QStringLiteral("sonvale.ini"));
    ASSERT_TRUE(QDir().mkpath(folderPath));
    {
        IniSettingsBackend store(folderPath);
        EXPECT_FALSE(store.warning().isEmpty());
        // No value at all, not an empty text: a missing key leads to the default, whereas an empty
        // OutFileName would be kept as it is.
        EXPECT_EQ(store.read(QStringLiteral("RecVol")), std::nullopt);
        store.write(QStringLiteral("RecVol"), QStringLiteral("1"));
        // The write before this has no result to check, so flush() is where a caller learns that
        // nothing reached the disk.
        EXPECT_FALSE(store.flush());
    }
    EXPECT_TRUE(QFileInfo(folderPath).isDir());

    // A parent that is a plain file: nothing can be written below it.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    // Opening for writing creates the empty file, and the temporary QFile closes it again at the
    // end of the statement.
    QFile(blocker).open(QIODevice::WriteOnly);
    IniSettingsBackend store(blocker + QStringLiteral("/sonvale/sonvale.ini"));
    store.write(QStringLiteral("RecVol"), QStringLiteral("1"));
    EXPECT_FALSE(store.flush());
}
