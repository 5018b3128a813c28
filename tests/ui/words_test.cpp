// What the program says to its user: every text speaks of this system, and the help says what
// the program does.

#include "FaceHarness.h"
#include "FakeTray.h"
#include "RecordingRig.h"
#include "ui/FormMain.h"
#include "ui/FormRecordSettings.h"
#include "ui/RealPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace sonvale;
using namespace sonvale::test;

namespace {

// Names of another operating system, its programs and its mixer's inputs. "Windows Media
// Audio" is the name of a file format, not of the system, and may be shown.
const QRegularExpression kForeign(
    QStringLiteral("(?-i:\\bWindows\\b)(?! Media Audio)|Microsoft|\\.exe\\b|(?-i:\\bXP\\b)|SNDVOL|"
                   "Sound Mapper|Stereo Mix|Wave Out|What-U-Hear|Wave level|Record Master|"
                   "Mic Volume|(?-i:\\bMaster\\b)|1/8\""),
    QRegularExpression::CaseInsensitiveOption);

// One text shown to the user with its source. The source is printed when a check fails, and its
// start is also compared to prove that a scenario said something.
struct Said {
    QString where;
    QString text;
};

// Every caption, tip, title and accessible name of a window and its controls.
void collectWindow(const QWidget& window, std::vector<Said>& said) {
    // findChildren() returns descendants only, so the window is put into the list first; without
    // it the window's own title would never be read.
    QList<const QWidget*> widgets{&window};
    for (const QWidget* child : window.findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        // The window's name comes first, so a control without a name of its own still counts for
        // its window when the sources are matched by prefix, as with "formMain/".
        const QString where = window.objectName() + QLatin1Char('/') + widget->objectName();
        QStringList texts{widget->windowTitle(), widget->toolTip(), widget->accessibleName()};
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        if (const auto* box = qobject_cast<const QLineEdit*>(widget))
            texts << box->text();
        // Every entry of the list is taken, not just the current one, because the user can open
        // the list and read them all.
        if (const auto* list = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
        // Most widgets lack some of these texts. Empty ones are dropped, so a window that says
        // nothing leaves no entry and is noticed by the test that looks for its name.
        for (const QString& text : texts)
            if (!text.isEmpty())
                said.push_back({where, text});
    }
}

// Adds the title and the text of each message as two entries under the same label. The label has
// to match the one looked for later, character for character at its start.
void collectMessages(const std::vector<ShownMessage>& shown, const char* how,
                     std::vector<Said>& said) {
    for (const ShownMessage& message : shown) {
        said.push_back({QString::fromLatin1(how), message.title});
        said.push_back({QString::fromLatin1(how), message.text});
    }
}

QString helpDocument() {
    QFile file(QStringLiteral(SONVALE_HELP_DOCUMENT));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The help as its reader sees it: the words without the markup, on one line.
QString helpText() {
    // Qt's own HTML reader strips the markup, and simplified() turns each run of spaces and line
    // breaks into one space. A sentence broken over several lines of the source can then be found
    // with a plain contains().
    QTextDocument document;
    document.setHtml(helpDocument());
    return document.toPlainText().simplified();
}

} // namespace

TEST(Words, NoTextNamesAnotherOperatingSystem) {
    // The entries hold their strings by value, so they outlive the harnesses they are collected
    // from.
    std::vector<Said> said;
    {
        // Every window, with every tip shown.
        ShownHarness h({{"ShowToolTips", "True"}, {"MinToSysTray", "True"}});
        // Both windows have to be opened before about() and gettingStarted() are dereferenced
        // below.
        h.app->help().ShowAbout();
        h.app->help().ShowGettingStarted();
        collectWindow(h.window(), said);
        collectWindow(h.app->options(), said);
        collectWindow(*h.app->help().about(), said);
        collectWindow(*h.app->help().gettingStarted(), said);
        // The options window's tips (set once it is loaded) with their minimise button's.
        h.window().button("cmdOptions")->click();
        collectMessages(h.messages.shown, "the Options tip", said);
    }
    // The messages, each where the user meets it.
    const struct {
        const char* how;
        // Runs before start(), for conditions the program must meet while starting. It is called
        // without a test, so a case with nothing to prepare passes an empty lambda and not
        // nullptr.
        std::function<void(Rig&)> before;
        // Runs after start(), for what the user does next. It may be nullptr when starting alone
        // brings up the message.
        std::function<void(Rig&)> after;
    } messages[] = {
        {"no sound server", [](Rig& r) { r.devices.clear(); }, nullptr},
        {"a device without inputs", [](Rig& r) { r.devices = sim::oneCard({}); }, nullptr},
        {"no volume control", [](Rig&) {},
         [](Rig& r) {
             r.desktop.starts = false;
             r.app->options().findChild<QAbstractButton*>(QStringLiteral("cmdPlayVol"))->click();
         }},
        {"Record without a sound server", [](Rig&) {},
         [](Rig& r) {
             r.sim.record->startError = EngineError::kNoDevice;
             r.record();
         }},
        {"Record when the server went", [](Rig&) {},
         [](Rig& r) {
             r.sim.record->startError = EngineError::kServerGone;
             r.record();
         }},
        {"Help without a program for HTML", [](Rig& r) { r.desktop.opens = false; },
         [](Rig& r) { r.app->help().OpenHelpFile(); }},
    };
    for (const auto& m : messages) {
        // Each case gets its own rig, so neither its broken device or desktop nor its messages
        // carry over to the next.
        Rig r;
        m.before(r);
        r.start();
        if (m.after)
            m.after(r);
        collectMessages(r.messages.shown, m.how, said);
    }
    said.push_back({QStringLiteral("the help"), helpText()});

    // Each source above said something: a scenario that showed nothing checks nothing.
    for (const char* where :
         {"formMain/", "FormRecordSettings/", "frmAbout/", "FormRecScrnShot/", "no sound server",
          "a device without inputs", "no volume control", "Record without a sound server",
          "Record when the server went", "Help without a program for HTML", "the help"}) {
        // Windows are matched by the name before the slash, messages by their label. A case added
        // above needs its label in this list too, otherwise it could fall silent unnoticed.
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const Said& s) {
            return s.where.startsWith(where);
        })) << where;
    }
    for (const Said& s : said) {
        const QRegularExpressionMatch foreign = kForeign.match(s.text);
        // EXPECT lets the loop go on, so one run reports every offending text, with the words that
        // matched and where they were found.
        EXPECT_FALSE(foreign.hasMatch())
            << s.where.toStdString() << ": \"" << foreign.captured().toStdString() << "\" in "
            << s.text.toStdString();
    }
}

TEST(Words, ANameForeignToThisSystemIsCaught) {
    // The check above sees what it is meant to see, and lets the format's name pass.
    for (const char* text : {"For Windows XP, 98 and 2000", "''Microsoft Sound Mapper''",
                             "SNDVOL32.EXE", "Wave Out Mix, What-U-Hear", "adjust the Wave level",
                             "if your only choice is Master", "1/8\" stereo Line In jack"})
        EXPECT_TRUE(kForeign.match(QString::fromUtf8(text)).hasMatch()) << text;
    // Each text passes for a reason of its own: the lookahead spares "Windows Media Audio",
    // lower-case "windows" fails the case-sensitive group, "What you hear" is not "What-U-Hear",
    // and "Mastering" has no word boundary after "Master".
    for (const char* text : {"Windows Media Audio 9", "What you hear: Speakers",
                             "keeps the recorder above other windows", "Mastering"})
        EXPECT_FALSE(kForeign.match(QString::fromUtf8(text)).hasMatch()) << text;
}

TEST(Words, NoSoundServerIsToldInWordsAndNothingIsShownAsRecorded) {
    Rig r;
    r.start();
    // A good recording is made first, so that the failed one has an earlier file and name it could
    // wrongly replace.
    r.record();
    r.run(1000);
    r.stop();
    const QString made = r.state().PlayPath;
    const QString shown = r.text("lblFileName");
    // An empty name here would make the later comparisons hold without proving anything.
    ASSERT_FALSE(shown.isEmpty());
    // Cleared so that the count of one below covers the failed start alone.
    r.messages.shown.clear();

    r.sim.record->startError = EngineError::kNoDevice;
    // While the user reads why, the window shows no recording.
    bool atRest = false;
    // The window is looked at while the message is up, because once record() returns it could
    // already have been put right. atRest starts as false, so the test also fails if no message is
    // shown at all.
    r.messages.whileShown = [&] {
        atRest = r.visible("asbRedOff") && r.text("lblFileName") == shown && r.enabled("cmdRecMan");
    };
    r.record();
    EXPECT_TRUE(atRest);
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Start device error"));
    const QString text = r.messages.shown[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("sound server"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("pactl info"))) << text.toStdString();
    // The text must not end in a bare error number: a message closing with "-3" would match and
    // fail.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("-?\\d+$"))))
        << text.toStdString();
    // What the window shows, and what Play plays, is still the file that was made.
    EXPECT_EQ(r.text("lblFileName"), shown);
    EXPECT_EQ(r.state().PlayPath, made);
    // One file in the list means that the failed attempt left none of its own behind.
    EXPECT_EQ(r.files(), QStringList({shown}));
    EXPECT_FALSE(r.state().IsRecording);
    EXPECT_TRUE(r.enabled("cmdPlay"));
}

TEST(Words, TheInfoScreenShowsTheInputThatRecords) {
    Harness h;
    // Stored before start(), so that the program finds the setting when it comes up.
    h.memoryStore.values.insert(QStringLiteral("FirstRun"), QStringLiteral("True"));
    h.devices = sim::oneCard({QStringLiteral("Microphone"), QStringLiteral("Line In"),
                              QStringLiteral("What you hear: Speakers")});
    h.start();
    // The first start picks the mix input, and says so.
    EXPECT_EQ(h.sim.record->recordedSource(), 3);
    EXPECT_EQ(h.text("lblRecInput"), QStringLiteral("What you hear: Speakers"));

    auto* sources = h.app->options().findChild<QComboBox*>(QStringLiteral("cboInputSources"));
    ASSERT_NE(sources, nullptr);
    for (int i = 0; i < sources->count(); ++i) {
        sources->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand.
        emit sources->activated(i); // as the user's choice
        EXPECT_EQ(h.text("lblRecInput"), sources->itemText(i));
        EXPECT_EQ(h.sim.record->recordedSource(), i + 1);
    }
    // A device without inputs records nothing, and nothing is named.
    auto* devices = h.app->options().findChild<QComboBox*>(QStringLiteral("cboDevices"));
    // The inputs are taken away before the device is chosen, so that the choice already meets an
    // empty list.
    h.sim.record->devices[1].sources.clear();
    devices->setCurrentIndex(1);
    emit devices->activated(1);
    EXPECT_EQ(h.text("lblRecInput"), QString());
}

TEST(Words, ALongInputIsCutOnTheScreenAndWholeInItsTip) {
    Harness h;
    h.devices = sim::oneCard({QStringLiteral("What you hear: Built-in Audio Analog Stereo on the "
                                             "docking station of the second monitor")});
    h.start();
    h.window().show();
    auto* label = h.window().findChild<QLabel*>(QStringLiteral("lblRecInput"));
    ASSERT_NE(label, nullptr);
    const QString whole = h.devices[0].sources[0].name;
    EXPECT_EQ(label->text(), whole);
    // Proves that the name really is wider than the label. With a shorter name the tip would have
    // nothing to add, and the test would say nothing about cutting.
    EXPECT_GT(label->fontMetrics().horizontalAdvance(whole), label->contentsRect().width());

    // The tip event is sent straight to the label, so the test does not depend on a hovering mouse
    // or its delay.
    QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), label->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(label, &tip);
    EXPECT_TRUE(QToolTip::isVisible());
    // The tip carries one space on either side of the name.
    EXPECT_EQ(QToolTip::text(), QLatin1Char(' ') + whole + QLatin1Char(' '));
    // The tip belongs to the whole application and would otherwise stay up into the next test.
    QToolTip::hideText();
}

TEST(Words, TheHelpSaysWhatTheHelpButtonDoes) {
    const QString help = helpText();
    ASSERT_FALSE(help.isEmpty());
    EXPECT_TRUE(help.contains(QStringLiteral(
        "? A left click opens the About window. Click it with the right mouse button to open "
        "this help.")))
        << help.toStdString();

    ShownHarness h;
    FormMain& w = h.window();
    QAbstractButton* button = w.button("cmdHelp");
    // Real mouse events are used because click() stands for the left button only, and the two
    // buttons must lead to different places.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_NE(h.app->help().about(), nullptr);
    EXPECT_TRUE(h.app->help().about()->isVisible());
    // Nothing has been opened by the left click, so the single entry counted after the right click
    // comes from that click.
    EXPECT_TRUE(h.desktop.opened.isEmpty());
    h.app->help().about()->close();
    QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(h.desktop.opened.size(), 1);
    // The About window tells the same.
    h.app->help().ShowAbout();
    // The label is looked up after About has been opened again, since the window was closed above.
    auto* hint = h.app->help().about()->findChild<QLabel*>(QStringLiteral("Label5"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Right Click the ? button for Help")));
}

TEST(Words, TheHelpsFileNamesAreTheNamesTheProgramMakes) {
    const QString help = helpText();
    const struct {
        const char* name;
        bool addDateTime;
        // With numbered names several recordings are needed: the count of files shows that none
        // replaced another, and each number must appear in the help.
        int recordings;
    } cases[] = {{"with the date and time", true, 1}, {"with a number", false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.memoryStore.values.insert(QStringLiteral("OutFileName"), QStringLiteral("Radio show"));
        r.memoryStore.values.insert(QStringLiteral("AddDT"), c.addDateTime
                                                                 ? QStringLiteral("True")
                                                                 : QStringLiteral("False"));
        // The clock is set to a fixed moment, so the dated name is the same on every run. The name
        // and the moment belong to the example printed in the help; changing one side means
        // changing the other.
        r.clock.current = QDateTime(QDate(2025, 3, 14), QTime(21, 0, 0));
        r.start();
        for (int i = 0; i < c.recordings; ++i) {
            r.record();
            r.run(400);
            r.stop();
        }
        const QStringList made = r.files();
        // The exact count comes first, because the loop over an empty list would pass without
        // checking a name.
        ASSERT_EQ(made.size(), c.recordings);
        for (const QString& name : made)
            EXPECT_TRUE(help.contains(name)) << name.toStdString();
    }
}

TEST(Words, TheHelpsTrayAndCloseAreWhatTheProgramDoes) {
    const QString help = helpText();
    EXPECT_TRUE(help.contains(QStringLiteral("Double-click the icon to bring the window back")));
    EXPECT_TRUE(help.contains(QStringLiteral("One click is enough.")));

    Rig r;
    r.start();
    r.window().show();
    auto icon = std::make_unique<FakeTray>();
    // The reference is taken before the pointer is moved into the program, which owns the icon
    // from then on.
    FakeTray& tray = *icon;
    r.app->useTrayIcon(std::move(icon));
    r.state().MinToSysTray = true;
    r.window().button("imgMin")->click();
    ASSERT_TRUE(tray.shown);
    tray.press(TrayMouse::SingleClick); // an XEmbed tray's single click
    // A single click must leave the window in the tray, since the help promises its return for a
    // double click.
    EXPECT_TRUE(tray.shown);
    tray.press(TrayMouse::DoubleClick);
    EXPECT_FALSE(tray.shown);
    EXPECT_TRUE(r.window().isVisible());

    r.record();
    r.run(500);
    // Close is pressed while a recording is running. One click has to end the program and still
    // leave the recorded file.
    r.window().button("imgCloseX")->click();
    EXPECT_TRUE(r.app->shell().unloaded());
    EXPECT_EQ(r.files().size(), 1);
}

TEST(Words, HelpWithoutAProgramForHtmlSaysWhereTheDocumentIs) {
    Harness h;
    h.desktop.opens = false;
    h.start();
    h.app->help().OpenHelpFile();
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].title, QStringLiteral("Help"));
    // The fake desktop notes the document even when it refuses to open it, which gives the path
    // that the message must end with.
    ASSERT_EQ(h.desktop.opened.size(), 1);
    EXPECT_TRUE(h.messages.shown[0].text.endsWith(h.desktop.opened[0]))
        << h.messages.shown[0].text.toStdString();
    h.desktop.opens = true;
    h.app->help().OpenHelpFile();
    // The count is still one: when the document opens, no further message appears.
    EXPECT_EQ(h.messages.shown.size(), 1u);
}

TEST(Words, TheDesktopSaysWhenNoProgramOpensTheHelp) {
    // The desktop's own tool stands in: it knows a program for HTML, or none.
    QTemporaryDir tools;
    // Writes a shell script named xdg-mime, replacing any earlier one. It is closed before use, as
    // Linux refuses to run a file that is still open for writing, and it needs the execute
    // permission to be started.
    const auto tool = [&](const QByteArray& script) {
        QFile file(tools.filePath(QStringLiteral("xdg-mime")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray path = qgetenv("PATH");
    const QString help = QStringLiteral(SONVALE_HELP_DOCUMENT);

    // PATH holds only the still empty directory, so a real xdg-mime on the machine cannot be
    // found.
    qputenv("PATH", QFile::encodeName(tools.path()));
    EXPECT_TRUE(desktopHasProgramFor(help)); // no tool to ask: the desktop is trusted
    // The directory now stands in front of the old PATH, so the script is found before any
    // installed tool.
    qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
    tool("exit 0\n");
    // The tool succeeds but prints nothing, and this empty answer counts as having no program.
    EXPECT_FALSE(desktopHasProgramFor(help));
    EXPECT_FALSE(SessionDesktop().openFile(help));
    // The script names a program only when asked exactly "query default text/html", so a query
    // worded differently would fail the next check.
    tool("[ \"$1 $2 $3\" = \"query default text/html\" ] && echo browser.desktop\n");
    EXPECT_TRUE(desktopHasProgramFor(help));
    // A missing document is refused even though a program for HTML is known.
    EXPECT_FALSE(SessionDesktop().openFile(tools.filePath(QStringLiteral("no such help.html"))));
    // The environment is shared by the whole process, so the old PATH is put back for the tests
    // that follow.
    qputenv("PATH", path);
}
