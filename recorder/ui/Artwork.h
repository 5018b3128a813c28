#pragma once

#include <QImage>

// The recorder's own pictures, drawn in code so they scale and need no files.
namespace sonvale::artwork {

QImage positionRail(); // 190 × 10, the main window's play-position rail
QImage levelRail();    // 18 × 79, the level meter's scale

} // namespace sonvale::artwork
