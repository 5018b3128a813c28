#pragma once

#include <QWidget>

#include <functional>

namespace sonvale {

// A small window of fixed text that opens without blocking, floats above the other windows
// while it is open and tells its owner when it goes, whichever way it was closed.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Runs once the window has been closed by any means (its button, its close box, the
    // window system).
    std::function<void()> closed;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The About window: the program's name and version, its picture and how to reach the help.
class FormAbout final : public HelpWindow {
    Q_OBJECT
public:
    explicit FormAbout(QWidget* parent = nullptr);
};

} // namespace sonvale
