#pragma once

#include "remote/RemoteControl.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace sonvale {

// The running recorder on the session bus: name org.sonvale.Sonvale, object
// /org/sonvale/Sonvale, interface org.sonvale.Sonvale. A refused command answers with an
// error named org.sonvale.Sonvale.Error.<Reason> and the words the window would have shown.
class RemoteBus final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.sonvale.Sonvale")
public:
    static const QString kService;
    static const QString kPath;
    static const QString kInterface;
    static const QString kErrorPrefix;

    enum class Claim { kOwned, kTaken, kNoBus };

    RemoteBus(RemoteControl& control, std::function<void()> bringForward);
    ~RemoteBus() override;
    // Puts the object on the bus and takes the name; kTaken when another recorder holds it.
    Claim claim(QDBusConnection bus);
    // Asks the recorder that holds the name to bring its window forward.
    static bool bringOtherForward(QDBusConnection bus);

    static QString errorName(RemoteControl::Failure failure);
    // The refusal an error of ours names; nullopt for any other error.
    static std::optional<RemoteControl::Failure> failureNamed(const QString& errorName);

public slots:
    // The file being recorded.
    QString Record(const QString& input);
    // The finished files.
    QStringList Stop();
    void Pause();
    void Resume();
    // The file now recorded, or the files just finished.
    QStringList Toggle();
    // "idle", "recording" or "paused", with the sound recorded so far and the file.
    QString Status(qlonglong& elapsedMs, QString& path);
    QStringList Inputs();
    void Raise();

signals:
    void StateChanged(const QString& state, const QString& path);

private:
    template <typename Command> auto run(const char* name, Command command);
    // A command whose reply comes once its cut is made or its capture has begun (`start`
    // hands the reply over): the caller waits for it, the window's thread does not. Called
    // from elsewhere, it answers before it returns, with what a successful reply carries.
    enum class Carries { kNothing, kPaths, kPath };
    using Later = std::function<void(RemoteControl::Answer)>;
    using AtOnce = std::function<RemoteControl::Reply()>;
    QVariant replyLater(const char* name, const Later& start, const AtOnce& atOnce,
                        Carries carries);
    static QVariant carried(const RemoteControl::Reply& reply, Carries carries);

    RemoteControl& m_control;
    std::function<void()> m_bringForward;
};

} // namespace sonvale
