// The recorder as screen readers and keyboard users meet it: its accessible tree read over
// AT-SPI on a private accessibility bus, and the program driven with keys alone.

#include "ProgramRig.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QSet>

using namespace sonvale;
using namespace sonvale::test;

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
// AT-SPI's state bits.
constexpr int kFocusable = 11;
constexpr int kShowing = 25;

// An object on the accessibility bus: the program's bus name and the object's path.
struct Node {
    QString service;
    QString path;
};

// The accessibility bus of a private session bus: the launcher AT-SPI clients ask for its
// address, and the registry it starts.
class AccessibilityBus {
public:
    explicit AccessibilityBus(PrivateBus& session, const QString& display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", session.address());
        environment.insert("DISPLAY", display);
        m_launcher.setProcessEnvironment(environment);
        m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                         {QStringLiteral("--launch-immediately")});
        if (!m_launcher.waitForStarted())
            return;
        QDBusConnection bus = session.connect(QStringLiteral("a11y-launcher-question"));
        runUntil(
            [&] {
                const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
                    "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                    m_address = reply.arguments().value(0).toString();
                return !m_address.isEmpty();
            },
            60000);
        if (!m_address.isEmpty())
            m_connection = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(m_address, QStringLiteral("a11y-reader")));
    }
    ~AccessibilityBus() {
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y-reader"));
        m_launcher.terminate();
        if (!m_launcher.waitForFinished(5000))
            m_launcher.kill();
        m_launcher.waitForFinished();
    }
    bool running() const { return m_connection && m_connection->isConnected(); }
    const QString& address() const { return m_address; }

    QDBusMessage call(const Node& node, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const {
        QDBusMessage message =
            QDBusMessage::createMethodCall(node.service, node.path, interface, method);
        message.setArguments(arguments);
        return m_connection->call(message, QDBus::Block, 10000);
    }
    QVariant property(const Node& node, const QString& interface, const QString& name) const {
        const QDBusMessage reply =
            call(node, "org.freedesktop.DBus.Properties", "Get", {interface, name});
        return reply.arguments().isEmpty()
                   ? QVariant()
                   : qvariant_cast<QDBusVariant>(reply.arguments()[0]).variant();
    }
    bool setProperty(const Node& node, const QString& interface, const QString& name,
                     const QVariant& value) const {
        return call(node, "org.freedesktop.DBus.Properties", "Set",
                    {interface, name, QVariant::fromValue(QDBusVariant(value))})
                   .type() == QDBusMessage::ReplyMessage;
    }
    QString name(const Node& node) const { return property(node, kAccessible, "Name").toString(); }
    QString role(const Node& node) const {
        const QDBusMessage reply = call(node, kAccessible, "GetRoleName");
        return reply.arguments().value(0).toString();
    }
    bool hasState(const Node& node, int bit) const {
        const QDBusMessage reply = call(node, kAccessible, "GetState");
        if (reply.arguments().isEmpty())
            return false;
        QList<uint> words;
        reply.arguments()[0].value<QDBusArgument>() >> words;
        return words.size() == 2 && (words[bit / 32] & (1u << (bit % 32)));
    }
    std::vector<Node> children(const Node& node) const {
        const QDBusMessage reply = call(node, kAccessible, "GetChildren");
        std::vector<Node> found;
        if (reply.arguments().isEmpty())
            return found;
        const auto list = reply.arguments()[0].value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Node child;
            QDBusObjectPath path;
            list.beginStructure();
            list >> child.service >> path;
            list.endStructure();
            child.path = path.path();
            found.push_back(child);
        }
        list.endArray();
        return found;
    }
    // The registry's applications.
    std::vector<Node> applications() const {
        return children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"});
    }

private:
    QProcess m_launcher;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
};

// An object the user acts on, as a screen reader lists it.
struct Control {
    Node node;
    QString name;
    QString role;
    bool showing = false;
};

const QSet<QString> kInteractiveRoles = {
    "push button", "toggle button", "radio button", "check box",  "combo box",    "slider",
    "text",        "spin button",   "spin box",     "scroll bar", "progress bar", "entry"};

// Every object in the window a user acts on or reads a value from, down to lists' popups.
// Anything that takes the focus is one, whatever role it claims.
void collect(const AccessibilityBus& a11y, const Node& node, std::vector<Control>& found,
             int depth = 0) {
    if (depth > 30)
        return;
    for (const Node& child : a11y.children(node)) {
        const QString role = a11y.role(child);
        if (kInteractiveRoles.contains(role) || a11y.hasState(child, kFocusable)) {
            found.push_back({child, a11y.name(child), role, a11y.hasState(child, kShowing)});
            if (role == QStringLiteral("combo box"))
                continue; // its entries' popup is the list's own
        }
        collect(a11y, child, found, depth + 1);
    }
}

// The program's top-level window of that accessible name, once the registry lists it.
std::optional<Node> windowNamed(const AccessibilityBus& a11y, const QString& name) {
    std::optional<Node> window;
    runUntil(
        [&] {
            for (const Node& application : a11y.applications())
                for (const Node& top : a11y.children(application))
                    if (a11y.name(top) == name)
                        window = top;
            return window.has_value();
        },
        30000);
    if (!window) {
        QStringList shown;
        for (const Node& application : a11y.applications())
            for (const Node& top : a11y.children(application))
                shown << QLatin1Char('"') + a11y.name(top) + QLatin1Char('"') + a11y.role(top);
        ADD_FAILURE() << "no window \"" << qPrintable(name) << "\" among "
                      << qPrintable(shown.join(QStringLiteral(", ")));
    }
    return window;
}

// Every interactive object has a name of its own in the window and a role that says what
// it is; an object whose only name is a letter is a hidden accelerator leaking out.
void expectNamedAndDistinct(const std::vector<Control>& controls, const char* window) {
    QMap<QString, int> names;
    for (const Control& control : controls) {
        SCOPED_TRACE(qPrintable(
            QStringLiteral("%1: %2 \"%3\" at %4")
                .arg(QString::fromLatin1(window), control.role, control.name, control.node.path)));
        EXPECT_FALSE(control.name.trimmed().isEmpty());
        EXPECT_TRUE(kInteractiveRoles.contains(control.role));
        EXPECT_GT(control.name.trimmed().size(), 1);
        ++names[control.name];
    }
    for (auto it = names.begin(); it != names.end(); ++it)
        EXPECT_EQ(it.value(), 1) << window << ": \"" << qPrintable(it.key()) << "\" is shared";
}

const Control* find(const std::vector<Control>& controls, const QString& name) {
    for (const Control& control : controls)
        if (control.name == name)
            return &control;
    return nullptr;
}

// The volume pactl reads for each input, in per cent of the first channel, by source name.
QMap<QString, int> sourceVolumes() {
    QProcess pactl;
    pactl.start("pactl", {"list", "sources"});
    pactl.waitForFinished(10000);
    QMap<QString, int> volumes;
    QString source;
    static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
    for (const QString& line : QString::fromLocal8Bit(pactl.readAllStandardOutput()).split('\n')) {
        const QString text = line.trimmed();
        if (text.startsWith(QStringLiteral("Name: ")))
            source = text.mid(6);
        else if (text.startsWith(QStringLiteral("Volume: ")) && !source.isEmpty())
            volumes[source] = percent.match(text).captured(1).toInt();
    }
    return volumes;
}

// The server's "what you hear" input at full volume while the test runs and after it: other
// tests on the same server record from it.
class FullMonitorVolume {
public:
    FullMonitorVolume() { set(); }
    ~FullMonitorVolume() { set(); }

private:
    static void set() {
        QProcess::execute("pactl", {"set-source-volume", "speakers.monitor", "100%"});
    }
};

constexpr char kQuietStart[] = "[Settings]\nFirstRun=False\nSaveTop=15\nSaveLeft=15\n";

} // namespace

TEST(ScreenReaders, EveryControlOfTheWindowAndTheOptionsHasANameAndARoleAndTheVolumeIsSettable) {
    ProcessRig rig;
    const FullMonitorVolume fullVolume;
    AccessibilityBus a11y(rig.bus, rig.display.name());
    ASSERT_TRUE(a11y.running()) << "no accessibility bus";
    rig.writeSettings(QByteArray(kQuietStart) + "ShRecScrnShot=-1\n");
    RecorderProcess recorder(rig.home.path(), rig.display.name(), rig.bus.address(), {},
                             {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
    ASSERT_FALSE(recorder.window().isEmpty());

    const std::optional<Node> main = windowNamed(a11y, "FREE Tirel Recorder");
    ASSERT_TRUE(main);
    EXPECT_EQ(a11y.role(*main), QStringLiteral("frame"));
    std::vector<Control> controls;
    collect(a11y, *main, controls);
    expectNamedAndDistinct(controls, "main window");
    for (const char* name : {"Record", "Stop", "Pause", "Play", "Options", "Play position",
                             "Recording file name", "Name of the file to play"})
        EXPECT_TRUE(find(controls, name)) << name;
    ASSERT_TRUE(find(controls, "Play position"));
    EXPECT_EQ(find(controls, "Play position")->role, QStringLiteral("slider"));

    // Opened as a screen reader would: the Options button's action.
    const Control* options = find(controls, "Options");
    ASSERT_TRUE(options);
    a11y.call(options->node, "org.a11y.atspi.Action", "DoAction", {0});
    const std::optional<Node> dialog = windowNamed(a11y, "FREE Tirel Recorder - Recording Options");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(a11y.role(*dialog), QStringLiteral("dialog"));
    controls.clear();
    collect(a11y, *dialog, controls);
    expectNamedAndDistinct(controls, "options");
    const struct {
        const char* name;
        const char* role;
    } expected[] = {{"MP3", "radio button"},
                    {"WAV", "radio button"},
                    {"Specify", "radio button"},
                    {"Add Number", "radio button"},
                    {"Recording Devices", "combo box"},
                    {"Input Source", "combo box"},
                    {"Hours", "combo box"},
                    {"Start hour", "combo box"},
                    {"AM or PM", "combo box"},
                    {"Record Volume", "slider"},
                    {"Record level", "slider"},
                    {"Start sound level", "slider"},
                    {"Silence sound level", "slider"},
                    {"Silence length", "slider"},
                    {"Custom length in minutes", "text"},
                    {"Custom file size in MB", "text"},
                    {"Filename For Recordings", "text"},
                    {"OK", "push button"}};
    for (const auto& row : expected) {
        const Control* control = find(controls, row.name);
        ASSERT_TRUE(control) << row.name;
        EXPECT_EQ(control->role, QString::fromLatin1(row.role)) << row.name;
    }
    // The level meter is read, not set: Tab passes it by.
    EXPECT_FALSE(a11y.hasState(find(controls, "Record level")->node, kFocusable));

    // The record volume: its value read and set through AT-SPI, the server following.
    const Node volume = find(controls, "Record Volume")->node;
    const QString value = QStringLiteral("org.a11y.atspi.Value");
    EXPECT_EQ(a11y.property(volume, value, "MinimumValue").toDouble(), 0.0);
    EXPECT_EQ(a11y.property(volume, value, "MaximumValue").toDouble(), 65535.0);
    ASSERT_FALSE(sourceVolumes().values().contains(30));
    ASSERT_TRUE(a11y.setProperty(volume, value, "CurrentValue", 19661.0)); // 30%
    EXPECT_TRUE(runUntil(
        [&] { return a11y.property(volume, value, "CurrentValue").toDouble() == 19661.0; }, 10000));
    EXPECT_TRUE(runUntil([&] { return sourceVolumes().values().contains(30); }, 10000))
        << "no input of the server at 30%";
}

namespace {

// The shown window of that exact title, or an empty id.
QString windowTitled(RecorderProcess& recorder, const QString& title) {
    // xdotool's patterns are POSIX ones: only their special characters are escaped.
    QString pattern;
    for (const QChar c : title)
        pattern +=
            QStringLiteral(".[]()*+?{}|^$\\").contains(c) ? QStringLiteral("\\") + c : QString(c);
    return recorder
        .xdotool({"search", "--all", "--onlyvisible", "--pid",
                  QString::number(recorder.process().processId()), "--name",
                  QLatin1Char('^') + pattern + '$'})
        .split('\n', Qt::SkipEmptyParts)
        .value(0);
}

// The window of that exact title once it is shown, or an empty id.
QString shownWindow(RecorderProcess& recorder, const QString& title) {
    QString id;
    runUntil([&] { return !(id = windowTitled(recorder, title)).isEmpty(); }, 20000);
    return id;
}

bool goneWindow(RecorderProcess& recorder, const QString& title) {
    return runUntil([&] { return windowTitled(recorder, title).isEmpty(); }, 10000);
}

const QString kOptionsTitle = QStringLiteral(" FREE Tirel Recorder - Recording Options ");

QString focusedTitle(RecorderProcess& recorder) {
    return recorder.xdotool({"getwindowfocus", "getwindowname"}).trimmed();
}

// Once the window has the focus and has had a moment to take keys (a window just shown may
// not take them yet).
bool focusedIs(RecorderProcess& recorder, const QString& title) {
    if (!runUntil([&] { return focusedTitle(recorder) == title; }, 20000))
        return false;
    waitMs(500);
    return true;
}

// Keys to the window that has the focus, one at a time, as typed.
void keys(RecorderProcess& recorder, const QStringList& names) {
    for (const QString& name : names)
        recorder.xdotool({"key", "--delay", "60", name});
}

} // namespace

// From the first start, keys only: the tip and Getting-started closed with Enter and Esc,
// WAV chosen, "what you hear" chosen and its volume lowered in Options, Options left with
// Esc, and a recording made with Space on the Record button that has the focus. There is no
// window manager: where one would give a newly shown window the focus, xdotool does.
TEST(Keyboard, FromTheFirstStartKeysAloneChooseWavAndTheVolumeAndRecordWhatYouHear) {
    ProcessRig rig;
    const FullMonitorVolume fullVolume;
    rig.pattern = QStringLiteral("*.wav");
    rig.playNoise();
    RecorderProcess recorder(rig.home.path(), rig.display.name(), rig.bus.address());
    const QString main = recorder.window();
    ASSERT_FALSE(main.isEmpty());
    waitMs(500); // a window just mapped may not take keys yet
    recorder.xdotool({"windowfocus", "--sync", main});
    ASSERT_TRUE(focusedIs(recorder, "FREE Tirel Recorder"));

    keys(recorder, {"alt+o"});
    ASSERT_TRUE(focusedIs(recorder, "Tip...")) << qPrintable(focusedTitle(recorder));
    keys(recorder, {"Return"});
    ASSERT_TRUE(focusedIs(recorder, "Getting Started...")) << qPrintable(focusedTitle(recorder));
    keys(recorder, {"Escape"});
    const QString options = shownWindow(recorder, kOptionsTitle);
    ASSERT_FALSE(options.isEmpty());
    ASSERT_TRUE(goneWindow(recorder, "Getting Started..."))
        << "Esc left Getting-started open; the focus is on " << qPrintable(focusedTitle(recorder));
    recorder.xdotool({"windowfocus", "--sync", options});

    // The focus starts on the chosen format, MP3; WAV is below it. Six Tabs on, past WAV's
    // lists and Restore Default Quality, the device list, then the input list; one more to
    // the record volume.
    keys(recorder, {"Down"});
    keys(recorder, {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "w"});
    keys(recorder, {"Tab", "Page_Down", "Page_Down"}); // 100% to 80%
    keys(recorder, {"Escape"});
    ASSERT_TRUE(goneWindow(recorder, kOptionsTitle)) << "Esc left Options open";
    ASSERT_TRUE(runUntil([&] { return rig.settings().value("Settings/RecMode") == "WAV"; }, 10000))
        << "OK did not store the choice: "
        << qPrintable(rig.settings().value("Settings/RecMode").toString());
    const QSettings saved = rig.settings();
    EXPECT_TRUE(saved.value("Settings/RecSourceName").toString().startsWith("What you hear"))
        << qPrintable(saved.value("Settings/RecSourceName").toString());
    const int volume = saved.value("Settings/RecVol").toInt();
    EXPECT_NEAR(volume, 65535 * 8 / 10, 2);
    // The server's "what you hear" input has the volume the slider shows.
    const int percent = sourceVolumes().value(QStringLiteral("speakers.monitor"), -1);
    EXPECT_NEAR(percent, volume * 100.0 / 65535, 1.0);

    // Back in the main window the focus is still on Record.
    recorder.xdotool({"windowfocus", "--sync", main});
    ASSERT_TRUE(focusedIs(recorder, "FREE Tirel Recorder"));
    keys(recorder, {"space"});
    ASSERT_TRUE(rig.recordingGrows()) << "Space on Record made no growing WAV file";
    const QStringList files = rig.files();
    ASSERT_EQ(files.size(), 1);
    const QString path = rig.recordings() + files[0];
    // A second of sound or more, then Stop by its accelerator.
    ASSERT_TRUE(runUntil([&] { return QFileInfo(path).size() > 2 * 176400; }, 20000));
    keys(recorder, {"alt+s"});
    ASSERT_TRUE(runUntil([&] { return wavDataStart(path) > 0; }, 10000));
    int rate = 0;
    const SampleBlock sound = decodeAll(path, &rate);
    ASSERT_GT(sound.size(), 44100u);
    // The noise the speakers play: loud, and crossing zero far more often than the sine
    // input's 440 Hz tone would (880 times a second).
    double energy = 0;
    int crossings = 0;
    for (std::size_t i = 0; i < sound.size(); ++i)
        energy += double(sound[i]) * sound[i];
    for (std::size_t i = 2; i < sound.size(); i += 2) // the left channel
        crossings += (sound[i] < 0) != (sound[i - 2] < 0) ? 1 : 0;
    const double seconds = double(sound.size()) / 2 / rate;
    EXPECT_GT(std::sqrt(energy / double(sound.size())), 300.0);
    EXPECT_GT(crossings / seconds, 5000.0);
}
