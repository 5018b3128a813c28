#pragma once

#include <QString>

#include <utility>

namespace sonvale {

// What a step of the logic that can fail hands back, in place of a bare bool the caller may
// drop or read the wrong way round. A failed step either has shown its own message already
// (the recorder's steps say so where they are declared) or carries the words for one.
class [[nodiscard]] Outcome {
public:
    static Outcome done() { return Outcome(true, {}); }
    static Outcome failed(QString why = {}) { return Outcome(false, std::move(why)); }

    bool ok() const { return m_ok; }
    // Why it failed, for a message; empty when the step showed its own.
    const QString& why() const { return m_why; }

private:
    Outcome(bool ok, QString why) : m_ok(ok), m_why(std::move(why)) {}

    bool m_ok;
    QString m_why;
};

} // namespace sonvale
