#pragma once

#include "ports/TrayIcon.h"

#include <QStringList>

namespace sonvale::test {

// A notification area the test controls: whether it is there, and what the icon shows.
struct FakeTray final : TrayIcon {
    bool host = true;
    bool shown = false;
    QString tip;
    QString controlCaption = QStringLiteral("mnuCTRL");
    QStringList calls; // "add", "remove", in order

    bool hostAvailable() const override { return host; }
    void add(const QString& text) override {
        shown = true;
        tip = text;
        calls << QStringLiteral("add");
    }
    void remove() override {
        shown = false;
        calls << QStringLiteral("remove");
    }
    void setControlCaption(const QString& caption) override { controlCaption = caption; }

    void press(TrayMouse how) { mouse(how); }
    void loseHost() {
        host = false;
        if (shown && hostLost)
            hostLost();
    }
};

} // namespace sonvale::test
