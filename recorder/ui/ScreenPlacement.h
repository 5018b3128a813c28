#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace sonvale {

// Where a window may be placed so that the user can reach it: the wanted place when its title
// row (its top titleHeight pixels) lies whole on one of the screens' areas with room to grab,
// otherwise the place on the nearest area closest to the wanted one. No areas: the wanted place.
QPoint reachablePosition(const QRect& wanted, const QList<QRect>& areas, int titleHeight);

// True on Wayland, where the compositor alone places windows (a program can neither set nor
// learn where its window is) and a window's mask only shapes where it takes the mouse.
bool runsOnWayland();

// Opens every dialog and message box of the application centred on its parent's window and
// whole on that window's screen. Qt alone guesses the window manager's frame from the other
// windows, and the recorder's window has none, so its dialogs came up 40 pixels too high and
// 10 to the left; for a dialog whose parent sits at the screen's edge it kept none of it on
// the screen. Installed on the application; a dialog without a parent is centred on
// `mainWindow` while that is shown.
class DialogCentring final : public QObject {
    Q_OBJECT
public:
    explicit DialogCentring(QWidget* mainWindow, QObject* parent = nullptr)
        : QObject(parent), m_mainWindow(mainWindow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_mainWindow;
};

} // namespace sonvale
