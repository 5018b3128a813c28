#pragma once

#include <QtGlobal>

#include <optional>

namespace tamlet {

// The keys' steps for a range Min..Max: a hundredth and a tenth of it, rounded up, so that a
// hundred small steps or ten large ones always cross the whole range; never less than 1.
int smallStepFor(qint64 min, qint64 max);
int largeStepFor(qint64 min, qint64 max);

// Where a key press takes the value: Up/Right a small step towards max, Down/Left towards min,
// Page Up/Down a large step, Home min and End max, brought into min..max. A step never runs
// the wrong way: from a value above max (a lowered Max leaves it there) a step up stays put.
// Nothing for a key the control leaves to its window.
std::optional<qint64> keyTarget(int key, qint64 value, qint64 min, qint64 max);

// value brought into min..max; min wins should a bag ever hold min above max.
qint64 boundedTo(qint64 value, qint64 min, qint64 max);

} // namespace tamlet
