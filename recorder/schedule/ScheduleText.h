#pragma once

#include "state/RecorderState.h"

#include <QTime>

namespace sonvale {

// Cuts the time of day into the 12-hour parts in which schedules keep their start time.
void ReadClock(RecorderState& state, const QTime& now);

// The schedule's one-line summary for the main window, e.g. "Auto: Daily, 7:05 PM, 1:30".
QString scheduleStatusText(const RecorderState& state);

} // namespace sonvale
