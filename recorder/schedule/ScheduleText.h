#pragma once

#include "state/RecorderState.h"

#include <QLocale>

namespace sonvale {

// The schedule's one-line summary for the main window, e.g. "Auto: Daily, 7:05 PM, 1:30".
QString scheduleStatusText(const RecorderState& state, const QLocale& locale);

} // namespace sonvale
