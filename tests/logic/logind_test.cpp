// The sleep guard against logind over D-Bus: a stand-in logind on a private message bus, and
// the machine's own logind where there is one.

#include "LogindFake.h"
#include "RecordingRig.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace sonvale;
using test::InhibitCall;
using test::LogindOnBus;
using test::PrivateBus;
using test::runUntil;

namespace {

// A block lock forbids sleep and idle actions while it is held. A delay lock only holds a sleep up
// for a limited time, which leaves room to finish the file. The guard is expected to ask for them
// in this order.
const InhibitCall kBlock{"sleep:idle", "sonvale", "Recording sound", "block"};
const InhibitCall kDelay{"sleep", "sonvale", "Recording sound", "delay"};
using Calls = std::vector<InhibitCall>;

// Collects what is written to the terminal while it lives.
class TerminalLines {
public:
    // Qt takes a plain function as its message handler, so the lambda cannot capture this object
    // and reaches the lines through a static pointer. Only one such object may live at a time. The
    // pointer is set before the handler is installed, as a message may come at once.
    TerminalLines() {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { *s_lines << text; });
    }
    ~TerminalLines() {
        // The old handler goes back first; with the pointer cleared before that, a message in
        // between would write through null.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// A recording on the simulated card, its sleep guard talking to a stand-in logind on a
// private bus; the input is the card's ramp, so every frame can be checked.
struct GuardedRecording {
    // The order of the members matters twice. They are destroyed from the last to the first, so
    // the recorder goes before the guard it points to, and the bus goes last. The tests also
    // unpack them by position with a structured binding, so a new member or another order changes
    // those lines too.
    PrivateBus bus;
    LogindOnBus logind{bus};
    LogindSleepGuard guard{[this] { return bus.connect(QStringLiteral("recorder")); }};
    test::Rig r;

    explicit GuardedRecording(test::FakeLogind::Answer answer = test::FakeLogind::Answer::Lock) {
        logind.fake().answer = answer;
        r.sleep = &guard;
        // With AddDT off the file name carries no date and time, so it is known beforehand:
        // FreeTirel.mp3.
        r.memoryStore.values = {{"AddDT", "False"}};
        r.start();
        r.sim.record->rampInput = true;
    }
    // The recording's file holds every frame of `ms` of the ramp, in order.
    void expectEveryFrame(int ms) {
        const auto frames = r.framesOf(QStringLiteral("FreeTirel.mp3"));
        // The count is checked first, so a lost stretch shows as a wrong length. At 44100 frames a
        // second, 2050 ms would be 90405 frames. The loop then stops at the first frame out of
        // step with the ramp.
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(r.sim.file->rate * ms / 1000));
        for (std::size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ(frames[i], static_cast<std::int16_t>(i % sim::SimAudioRecord::kRampPeriod));
    }
};

} // namespace

std::ostream& operator<<(std::ostream& out, const InhibitCall& c) {
    return out << qPrintable(c.what) << ", " << qPrintable(c.who) << ", " << qPrintable(c.why)
               << ", " << qPrintable(c.mode);
}

TEST(LogindGuard, TakesBothLocksAndClosesThemToLetGo) {
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    LogindOnBus logind(bus);
    // Counts how often the guard asks for a connection: not when it is built, and once over two
    // recordings.
    int opened = 0;
    auto guard = std::make_unique<LogindSleepGuard>([&] {
        ++opened;
        return bus.connect(QStringLiteral("recorder"));
    });
    test::FakeLogind& fake = logind.fake();
    EXPECT_EQ(opened, 0) << "the program's start does not wait on the bus";

    guard->hold();
    guard->hold(); // already held: no second pair of locks
    // The locks arrive as answers to calls sent over the bus, so the test runs events until they
    // are there instead of checking at once.
    EXPECT_TRUE(runUntil([&] { return guard->locked(); }));
    EXPECT_EQ(fake.calls(), Calls({kBlock, kDelay}));
    EXPECT_FALSE(fake.released(0));
    EXPECT_FALSE(fake.released(1));

    guard->release();
    // Calls are numbered in the order logind got them: 0 and 1 are the first recording's locks, 2
    // and 3 the second's.
    EXPECT_TRUE(runUntil([&] { return fake.released(0) && fake.released(1); }));

    guard->hold(); // the next recording takes them anew; the program's end lets them go
    EXPECT_TRUE(runUntil([&] { return guard->locked(); }));
    EXPECT_EQ(fake.calls(), Calls({kBlock, kDelay, kBlock, kDelay}));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(fake.released(2));
    // Destroying the guard without release() must close the locks too.
    guard.reset();
    EXPECT_TRUE(runUntil([&] { return fake.released(2) && fake.released(3); }));
}

TEST(LogindGuard, WithoutALockTheRecordingGoesOnWithOneLineOnTheTerminal) {
    enum class Logind { Missing, Refuses, AnswersNonsense, NoBusAtAll };
    for (const Logind how :
         {Logind::Missing, Logind::Refuses, Logind::AnswersNonsense, Logind::NoBusAtAll}) {
        SCOPED_TRACE(static_cast<int>(how));
        PrivateBus bus;
        ASSERT_TRUE(bus.running());
        LogindOnBus logind(bus, how != Logind::Missing);
        if (how == Logind::Refuses)
            logind.fake().answer = test::FakeLogind::Answer::Refuse;
        if (how == Logind::AnswersNonsense)
            logind.fake().answer = test::FakeLogind::Answer::NotALock;
        LogindSleepGuard guard([&] {
            return how == Logind::NoBusAtAll
                       ? QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                       QStringLiteral("nowhere"))
                       : bus.connect(QStringLiteral("recorder"));
        });

        test::Rig r;
        r.sleep = &guard;
        r.memoryStore.values = {{"AddDT", "False"}};
        // Made before the recorder starts, so that an early line is counted as well.
        TerminalLines terminal;
        r.start();
        // Two recordings meet the same failure twice, which shows that the line is not repeated
        // for each one.
        for (int i = 0; i < 2; ++i) {
            r.record();
            r.run(1000);
            r.stop();
        }
        // The answers come when they come; one line says it, however many there were.
        EXPECT_TRUE(runUntil([&] { return !terminal.lines().filter("awake").isEmpty(); }));
        EXPECT_EQ(terminal.lines().filter(QStringLiteral("awake")).size(), 1)
            << qPrintable(terminal.lines().join('\n'));
        EXPECT_TRUE(r.messages.shown.empty());
        // Both recordings are complete files; the second got a number because the first name was
        // taken.
        EXPECT_EQ(r.files(), QStringList({"FreeTirel-1.mp3", "FreeTirel.mp3"}));
        // Qt keeps connections by name, so the broken one is dropped here. For the cases that
        // never opened it this does nothing.
        QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
    }
}

TEST(LogindGuard, ALogindSlowToAnswerHoldsUpNothingAndItsLateLocksAreKeptOrLetGo) {
    GuardedRecording g(test::FakeLogind::Answer::Later);
    ASSERT_TRUE(g.bus.running());
    auto& [bus, logind, guard, r] = g;

    // Record returns, and the recording runs, while logind has not answered: a call that
    // waited for it would still be waiting, since logind answers only when told below.
    r.record();
    ASSERT_TRUE(r.state().IsRecording);
    EXPECT_FALSE(guard.locked());
    r.run(1000);
    // Both calls arrive although neither has been answered, so the second does not wait for the
    // first.
    EXPECT_TRUE(runUntil([&] { return logind.fake().calls().size() == 2; }));
    logind.fake().answerWaiting();
    EXPECT_TRUE(runUntil([&] { return guard.locked(); }));
    r.run(1050);
    r.stop();
    EXPECT_TRUE(runUntil([&] { return logind.fake().released(0) && logind.fake().released(1); }));
    // 1000 ms before the answers and 1050 ms after them: no frame was lost while they were
    // handled.
    g.expectEveryFrame(2050);

    // Answers that come after the recording ended are let go at once.
    r.record();
    r.run(500);
    r.stop();
    // Both calls of the second recording must have arrived before they are answered, or a later
    // one would stay waiting.
    EXPECT_TRUE(runUntil([&] { return logind.fake().calls().size() == 4; }));
    logind.fake().answerWaiting();
    EXPECT_TRUE(runUntil([&] { return logind.fake().released(2) && logind.fake().released(3); }));
    EXPECT_FALSE(guard.locked());
    EXPECT_TRUE(r.messages.shown.empty());
}

TEST(LogindGuard, PrepareForSleepLeavesAFinishedRecordingAndLetsTheSleepGoOn) {
    GuardedRecording g;
    ASSERT_TRUE(g.bus.running());
    auto& [bus, logind, guard, r] = g;
    r.record();
    r.run(2050);
    ASSERT_TRUE(runUntil([&] { return guard.locked(); }));
    ASSERT_EQ(logind.fake().calls(), Calls({kBlock, kDelay}));

    {
        SCOPED_TRACE("the same signal from another program than logind is not believed");
        QDBusConnection other = bus.connect(QStringLiteral("other"));
        QDBusMessage spoof = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        // The argument true announces a sleep; a signal with the right path, interface and name
        // differs from the real one only in its sender.
        spoof << true;
        other.send(spoof);
        // Round trips through the bus from both ends: the signal has reached the recorder's
        // connection before these answers, and is handled by the events run here.
        other.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection(QStringLiteral("recorder"))
            .interface()
            ->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(r.state().IsRecording);
    }

    logind.prepareForSleep(true);
    EXPECT_TRUE(runUntil([&] { return !r.state().IsRecording; }));
    EXPECT_FALSE(r.sim.file->isOpen());
    g.expectEveryFrame(2050);
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].title, QStringLiteral("Recording stopped"));
    // Letting go of the delay lock is what allows the machine to sleep without waiting for
    // logind's time limit.
    EXPECT_TRUE(runUntil([&] { return logind.fake().released(0) && logind.fake().released(1); }));
}

TEST(LogindGuard, TheMachinesLogindListsTheLockOnlyWhileHeld) {
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected() ||
        !system.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")))
        GTEST_SKIP() << "no logind on this machine: the private bus tests stand in";
    const auto ours = [&system] {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
        const QDBusMessage reply = system.call(call);
        QStringList found;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return found;
        const auto list = qvariant_cast<QDBusArgument>(reply.arguments()[0]);
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            // Other programs may hold locks of their own, so only those of this process are
            // counted.
            if (pid == static_cast<uint>(::getpid()))
                found << what + QLatin1Char('/') + who + QLatin1Char('/') + why + QLatin1Char('/') +
                             mode;
        }
        list.endArray();
        // The order logind lists them in is not relied on. After sorting, "sleep/" comes before
        // "sleep:idle/", because the slash sorts before the colon.
        found.sort();
        return found;
    };
    LogindSleepGuard guard;
    guard.hold();
    ASSERT_TRUE(runUntil([&] { return guard.locked(); }));
    EXPECT_EQ(ours(), QStringList({"sleep/sonvale/Recording sound/delay",
                                   "sleep:idle/sonvale/Recording sound/block"}));
    guard.release();
    // Logind notices a closed lock in its own time, so the list is asked for again until it is
    // empty.
    EXPECT_TRUE(runUntil([&] { return ours().isEmpty(); }));
}
