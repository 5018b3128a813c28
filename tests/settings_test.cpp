/*
 * Checks how the recorder's settings travel between RecorderState and a store that knows only keys
 * and text. Loading asks the store for a key, converts the text and falls back to a default when
 * it is missing or unusable; saving turns the fields back into text, one group of keys at a time.
 * The conversion and ordering tests use a store in memory, while the ini tests work on real files
 * in a temporary folder. Those flush before they look at the file or open it again.
 */
#include "state/SettingsBackend.h"
#include "state/SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sonvale;

namespace {

// Keeps the latest text for each key and, apart from that, a log of each write in order, repeats
// included. Filling values directly leaves the log empty.
struct MapStore final : SettingsBackend {
    QMap<QString, QString> values;
    QStringList writes;
    std::optional<QString> read(const QString& key) override {
        // QMap::value gives an empty string for an absent key, which would pass for a stored empty
        // text; nullopt keeps the two apart.
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    void write(const QString& key, const QString& text) override {
        values.insert(key, text);
        writes << key;
    }
};

// Fixed values, so the expected folders and date do not depend on the computer or the day the
// tests run.
const MachineDefaults kMachine{QStringLiteral("/home/ann/"), QStringLiteral("12/13/2023")};

// A file that cannot be opened gives the same empty result as an empty one; the callers compare
// with content that is not empty, so both fail there.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SettingsText, BooleansAndNumbersReadTolerantly) {
    struct Case {
        const char* text;
        std::optional<bool> asBool;
        std::optional<int> asInt;
    };
    // The two readings are independent. "2.5" is a number other than zero, so it is true, yet it
    // is no whole number; "99999999999" is true as well but does not fit an int and is refused,
    // not wrapped.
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
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseBool(QString::fromLatin1(c.text)), c.asBool);
        EXPECT_EQ(parseInt(QString::fromLatin1(c.text)), c.asInt);
    }
}

TEST(SettingsStore, EmptyStoreGivesEveryDefault) {
    MapStore store;
    RecorderState state;
    state.RecVol = 1; // prove the load overwrites
    loadSettings(state, store, kMachine);
    // Keeps the loop from passing on a shortened list; 62 equals the 37 option keys and 25 exit
    // keys counted further down.
    ASSERT_EQ(settingKeys().size(), 62u);
    for (const SettingKey& key : settingKeys()) {
        SCOPED_TRACE(key.name);
        // StartMin is compared with "0" instead of its default text, because the state holds it as
        // a number and the text is made from that.
        const QString expected = QString::fromLatin1(key.name) == QLatin1String("StartMin")
                                     ? QStringLiteral("0")
                                     : defaultText(key, kMachine);
        EXPECT_EQ(storedText(state, QString::fromLatin1(key.name)), expected);
    }
    EXPECT_EQ(state.OutLoc, QStringLiteral("/home/ann/My Recordings/"));
    EXPECT_EQ(state.LastDirUsed, QStringLiteral("/home/ann/"));
    EXPECT_EQ(state.StartDate, QStringLiteral("12/13/2023"));
    EXPECT_EQ(state.StartMin, 0);
}

TEST(SettingsStore, StoredValuesAreConvertedAndBadOnesFallBackToTheirDefault) {
    MapStore store;
    store.values = {{"StartMin", "5"},        {"ShRecScrnShot", "-1"}, {"AddDT", "0"},
                    {"MinToSysTray", "-1"},   {"RecVol", "loud"},      {"MP3useVbr", "maybe"},
                    {"OutLoc", "/data/a,b/"}, {"AttackDB", "-12"},     {"SaveTop", "100"}};
    RecorderState state;
    loadSettings(state, store, kMachine);
    EXPECT_EQ(state.StartMin, 5);
    // The field's type decides what "-1" means: here it stays the number -1, while for
    // MinToSysTray below it becomes true.
    EXPECT_EQ(state.ShRecScrnShot, -1);
    EXPECT_FALSE(state.AddDT);
    EXPECT_TRUE(state.MinToSysTray);
    // "loud" is no number and "maybe" no boolean, so each falls back to its own default without
    // disturbing the other keys.
    EXPECT_EQ(state.RecVol, 32768);
    EXPECT_FALSE(state.MP3useVbr);
    EXPECT_EQ(state.OutLoc, QStringLiteral("/data/a,b/"));
    EXPECT_EQ(state.AttackDB, -12);
    EXPECT_EQ(state.SaveTop, 100);
}

TEST(SettingsStore, WritersStoreTheirKeysInOrderAndInTextForm) {
    ASSERT_EQ(optionKeys().size(), 37);
    ASSERT_EQ(exitKeys().size(), 25);
    MapStore store;
    RecorderState state;
    loadSettings(state, store, kMachine);
    state.ShRecScrnShot = -1;
    state.AddDT = false;
    state.AttackDB = -40;

    SaveOptions(state, store);
    EXPECT_EQ(store.writes, optionKeys());
    // Booleans are written as words and numbers as digits, so the -1 in ShRecScrnShot must not
    // turn into "True".
    EXPECT_EQ(store.values.value("AddDT"), "False");
    EXPECT_EQ(store.values.value("ShowToolTips"), "True");
    EXPECT_EQ(store.values.value("ShRecScrnShot"), "-1");
    EXPECT_EQ(store.values.value("AttackDB"), "-40");
    EXPECT_EQ(store.values.value("mLenTotSec"), "0");

    // Only the log is emptied, so the next comparison sees the exit keys alone; the values saved
    // before stay in the map.
    store.writes.clear();
    writeSettings(state, store, exitKeys());
    EXPECT_EQ(store.writes, exitKeys());
    EXPECT_EQ(store.values.value("MP3rate"), "80000");
    EXPECT_EQ(store.values.value("FirstRun"), "True");
}

TEST(IniSettings, RoundTripsThroughTheFileInTheSettingsSection) {
    QTemporaryDir dir;
    // The subfolder does not exist yet, and the flush must succeed all the same.
    const QString path = dir.filePath(QStringLiteral("sonvale/sonvale.ini"));
    RecorderState written;
    MapStore none;
    loadSettings(written, none, kMachine);
    // Commas, semicolons, quotes and a leading @ have a meaning of their own in Qt's ini format,
    // so they must be escaped to come back unchanged. A key missing from the file would load as
    // its default and match anyway, so the values set here carry the proof.
    written.OutLoc = QStringLiteral("/data/radio, talk; 100%/");
    written.OutFileName = QStringLiteral("@Night \"show\"");
    written.RecVol = 12345;
    written.ShRecScrnShot = -1;
    {
        // The inner scope ends this store before the file is read and opened a second time.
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
    for (const SettingKey& key : settingKeys()) {
        const QString name = QString::fromLatin1(key.name);
        EXPECT_EQ(storedText(read, name), storedText(written, name)) << key.name;
    }
}

TEST(IniSettings, DamagedFileIsKeptAsideAndDefaultsApply) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sonvale.ini"));
    // Begins with a well-formed RecVol=100, so the 32768 expected below shows that not even the
    // readable part of a damaged file is used.
    QByteArray garbage("[Settings]\nRecVol=100\n");
    garbage.append('\0');
    garbage.append("\xff\xfe binary \x01\x02", 14);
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
    // The copy must hold the same bytes as the damaged file, so nothing of the user's is lost when
    // a new file takes its place.
    EXPECT_EQ(fileBytes(path + QStringLiteral(".corrupt")), garbage);

    state.RecVol = 7;
    writeSettings(state, store, exitKeys());
    // The first store is still alive when the second opens the path, so the value has to be in the
    // file by now.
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
        EXPECT_EQ(store.read(QStringLiteral("RecVol")), std::nullopt);
        // write returns nothing, so flush is where the failure comes out.
        store.write(QStringLiteral("RecVol"), QStringLiteral("1"));
        EXPECT_FALSE(store.flush());
    }
    EXPECT_TRUE(QFileInfo(folderPath).isDir());

    // A parent that is a plain file: nothing can be written below it.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    // The temporary QFile creates the empty file and closes it at the end of the statement.
    QFile(blocker).open(QIODevice::WriteOnly);
    // No folder can be made beneath a plain file, so the failure here comes from the path above
    // the ini file, not from the file itself.
    IniSettingsBackend store(blocker + QStringLiteral("/sonvale/sonvale.ini"));
    store.write(QStringLiteral("RecVol"), QStringLiteral("1"));
    EXPECT_FALSE(store.flush());
}
