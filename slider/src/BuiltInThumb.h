#pragma once

#include <QImage>

namespace tamlet {

// The 16 × 16 thumb a new slider shows: a grey raised knob with a sunken, dotted centre.
QImage makeBuiltInThumb();

} // namespace tamlet
