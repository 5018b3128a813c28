/*
 * Plain arithmetic behind the keyboard: keyTarget() picks a signed step from the range, adds it in
 * 64 bits and bounds the result through boundedTo(), with no state kept between calls.
 */
#include "KeySteps.h"

#include <Qt>

#include <algorithm>

namespace tamlet {

namespace {

int stepOf(qint64 min, qint64 max, qint64 parts) {
    const qint64 range = max - min; // 64 bits: a full 32-bit range does not overflow
    // Adding parts - 1 before the division rounds up: 0..250 gives (250 + 99) / 100 = 3 as the
    // small step.
    return static_cast<int>(std::max<qint64>(1, (range + parts - 1) / parts));
}

} // namespace

int smallStepFor(qint64 min, qint64 max) {
    return stepOf(min, max, 100);
}

int largeStepFor(qint64 min, qint64 max) {
    return stepOf(min, max, 10);
}

qint64 boundedTo(qint64 value, qint64 min, qint64 max) {
    if (value > max)
        value = max;
    if (value < min)
        value = min;
    return value;
}

std::optional<qint64> keyTarget(int key, qint64 value, qint64 min, qint64 max) {
    qint64 step = 0;
    switch (key) {
    case Qt::Key_Home:
        return min;
    case Qt::Key_End:
        return max;
    case Qt::Key_Up:
    case Qt::Key_Right:
        step = smallStepFor(min, max);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        step = -smallStepFor(min, max);
        break;
    case Qt::Key_PageUp:
        step = largeStepFor(min, max);
        break;
    case Qt::Key_PageDown:
        step = -largeStepFor(min, max);
        break;
    default:
        return std::nullopt;
    }
    const qint64 target = boundedTo(value + step, min, max);
    // With value 15 and max 10 a step up is bounded to 10, below where it began, so 15 stays; a
    // step down does go to 10.
    if ((step > 0 && target < value) || (step < 0 && target > value))
        return value;
    return target;
}

} // namespace tamlet
