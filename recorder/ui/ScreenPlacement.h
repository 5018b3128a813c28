#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace sonvale {

// Where a window may be placed so that the user can reach it: the wanted place when its title
// row (its top titleHeight pixels) lies whole on one of the screens' areas with room to grab,
// otherwise the place on the nearest area closest to the wanted one. No areas: the wanted place.
QPoint reachablePosition(const QRect& wanted, const QList<QRect>& areas, int titleHeight);

// True on Wayland, where the compositor alone places windows (a program can neither set nor
// learn where its window is) and a window's mask only shapes where it takes the mouse.
bool runsOnWayland();

} // namespace sonvale
