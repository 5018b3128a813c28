/*
 * Checks the settings text format from two sides: against QSettings, with one side writing a map
 * and the other reading it back, and against fixed byte strings with damaged lines, a byte order
 * mark or bytes that are not text. Most checks call ini::parse, ini::write and ini::isText
 * directly. One test goes on through IniSettingsBackend on a temporary file, where the first
 * backend must flush before a second one reads the same path.
 */
#include "state/IniText.h"
#include "state/SettingsBackend.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sonvale;

namespace {

// Gives empty bytes both for an empty file and for one that cannot be opened, so a missing file
// shows up as lost keys in the comparisons.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed assertion returns from this helper alone; the calling test goes on. The QFile
// destructor closes the file, so the bytes can be read back once the call returns.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Texts that need QSettings' quoting and escapes, and names in and out of sections.
QSettings::SettingsMap awkwardValues() {
    // The control character followed by 7f and the NUL followed by 12 check that a reader does not
    // take the digits after an escaped character as part of it. The first is joined from two
    // literals because C++ would read \x017f as one escape.
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("  blanks around  "),
        QStringLiteral("a,b"),
        QStringLiteral("a, b"),
        QStringLiteral("semi;colon"),
        QStringLiteral("x=y"),
        QStringLiteral("\"quoted\" and 'single'"),
        QStringLiteral("C:\\My Recordings\\"),
        QStringLiteral("ends in a backslash\\"),
        QStringLiteral("@at"),
        QStringLiteral("@@double"),
        QStringLiteral("@Invalid()"),
        QStringLiteral("tab\tnew\nline\rbell\a"),
        QString::fromUtf8("M\xc3\xb6rning \xe2\x98\x80 \xf0\x9d\x84\x9e"),
        QStringLiteral("control\x01") + QStringLiteral("7f"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("12"),
        QStringLiteral("%percent #hash [bracket]"),
    };
    QSettings::SettingsMap map;
    int n = 0;
    for (const QString& text : texts)
        map.insert(QStringLiteral("Settings/Key%1").arg(n++), text);
    map.insert(QStringLiteral("Settings/odd key%"), QStringLiteral("1"));
    map.insert(QStringLiteral("top"), QStringLiteral("no section"));
    // QSettings files keys without a section under [General], so a real section of that name must
    // stay apart from the key "top".
    map.insert(QStringLiteral("General/x"), QStringLiteral("a section called General"));
    map.insert(QStringLiteral("Aaa/y"), QStringLiteral("sorts before the rest"));
    return map;
}

} // namespace

TEST(IniText, ReadsWhatQSettingsWritesAndQSettingsReadsWhatItWrites) {
    QTemporaryDir dir;
    const QSettings::SettingsMap values = awkwardValues();

    const QString byQt = dir.filePath(QStringLiteral("qt.ini"));
    {
        // The inner scope ends the QSettings object, whose destructor writes pending changes out;
        // without it the bytes read next could be incomplete.
        QSettings settings(byQt, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    const ini::Parsed parsed = ini::parse(fileBytes(byQt));
    EXPECT_TRUE(parsed.ignoredLines.isEmpty()) << fileBytes(byQt).constData();
    EXPECT_EQ(parsed.values.keys(), values.keys());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_EQ(parsed.values.value(it.key()).toString(), it.value().toString())
            << qPrintable(it.key());

    const QString byUs = dir.filePath(QStringLiteral("ours.ini"));
    writeBytes(byUs, ini::write(values));
    QSettings settings(byUs, QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    // The count catches extra keys, which the loop over the expected map would not notice.
    EXPECT_EQ(settings.allKeys().size(), values.size()) << fileBytes(byUs).constData();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_EQ(settings.value(it.key()).toString(), it.value().toString())
            << qPrintable(it.key());
}

TEST(IniText, ABadLineCostsOnlyItself) {
    const QByteArray text = "[Settings]\n"                           // 1
                            "RecVol=100\n"                           // 2
                            "junk line\n"                            // 3 no "="
                            "[broken\n"                              // 4 unclosed header
                            "SaveTop=5\n"                            // 5
                            "OutFileName=\"abc\n"                    // 6 unclosed quote
                            "AddDT=False\n"                          // 7
                            "OutLoc=C:\\My Recordings\\\n"           // 8 unknown escape
                            "MP3rate=64000\r\n"                      // 9
                            "=no key\n"                              // 10
                            "; a comment\n"                          // 11
                            "LastDirUsed=/music ; a trailing note\n" // 12
                            "StartHr=1\\\n"                          // 13 backslash at the end
                            "RecVol=200\n";                          // 14 the later one wins
    const ini::Parsed parsed = ini::parse(text);
    const QSettings::SettingsMap expected = {{"Settings/RecVol", "200"},
                                             {"Settings/SaveTop", "5"},
                                             {"Settings/AddDT", "False"},
                                             {"Settings/MP3rate", "64000"},
                                             {"Settings/LastDirUsed", "/music"}};
    EXPECT_EQ(parsed.values, expected);
    EXPECT_EQ(parsed.ignoredLines, QList<int>({3, 4, 6, 8, 10, 13}));
}

TEST(IniText, AByteOrderMarkIsNoPartOfTheFirstLineAndTheValuesLastAStartAndAnExit) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sonvale.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF[Settings]\r\nRecVol=100\r\nOutFileName=Talk\r\n");
    file.close();
    const ini::Parsed parsed = ini::parse("\xEF\xBB\xBF[Settings]\nRecVol=100\n");
    EXPECT_EQ(parsed.values, (QSettings::SettingsMap{{"Settings/RecVol", "100"}}));
    EXPECT_TRUE(parsed.ignoredLines.isEmpty());
    {
        IniSettingsBackend store(path); // a start ...
        EXPECT_EQ(store.read(QStringLiteral("RecVol")), QStringLiteral("100"));
        EXPECT_EQ(store.read(QStringLiteral("OutFileName")), QStringLiteral("Talk"));
        EXPECT_TRUE(store.warning().isEmpty()) << qPrintable(store.warning());
        store.write(QStringLiteral("SaveTop"), QStringLiteral("7")); // ... and an exit
        EXPECT_TRUE(store.flush());
    }
    IniSettingsBackend again(path);
    EXPECT_EQ(again.read(QStringLiteral("RecVol")), QStringLiteral("100"));
    EXPECT_EQ(again.read(QStringLiteral("OutFileName")), QStringLiteral("Talk"));
    EXPECT_EQ(again.read(QStringLiteral("SaveTop")), QStringLiteral("7"));
}

TEST(IniText, OnlyTextCountsAsASettingsFile) {
    EXPECT_TRUE(ini::isText(QByteArray()));
    EXPECT_TRUE(ini::isText(QByteArray("[Settings]\nOutFileName=M\xc3\xb6rning\n")));
    // The length is given because the constructor would otherwise stop at the NUL: 11 bytes of
    // header line, 9 of RecVol line, the NUL and a line feed make 22.
    EXPECT_FALSE(ini::isText(QByteArray("[Settings]\nRecVol=1\n\0\n", 22)));
    // FF and FE occur in no valid UTF-8, unlike the two-byte letter accepted above.
    EXPECT_FALSE(ini::isText(QByteArray("OutFileName=\xff\xfe\n")));
}
