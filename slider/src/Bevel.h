#pragma once

#include <QPalette>

class QPainter;

namespace tamlet {

struct Edges;

// Draws the border of a rectangle in one of the rail styles with the palette's
// three-dimensional colours: highlight = Light, light = Midlight, shadow = Dark,
// dark shadow = Shadow. Styles outside the known ones draw nothing.
void drawBevel(QPainter& painter, const Edges& rect, int style, const QPalette& palette);

} // namespace tamlet
