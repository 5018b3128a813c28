#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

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
    // Escape closes the window; Enter presses the button that has the focus, or else the
    // window's default button.
    void keyPressEvent(QKeyEvent* event) override;
    // The button Enter presses; it starts with the focus.
    void setDefaultButton(QPushButton* button);

private:
    QPushButton* m_default = nullptr;
};

// The About window: the program's name and version, its picture and how to reach the help.
class FormAbout final : public HelpWindow {
    Q_OBJECT
public:
    explicit FormAbout(QWidget* parent = nullptr);
};

} // namespace sonvale
