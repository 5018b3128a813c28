#pragma once

#include "text/TextForms.h"

#include <QString>

namespace sonvale {

// The play position: hours without leading zeros, minutes and seconds with two digits
// (3,605,000 ms reads 1:00:05).
QString elapsedTimeText(int milliseconds);

// A file's total length: "M:SS" under an hour (187 s reads 3:07), "H:MM:SS" from an hour on
// with the hours grouped by thousands (3,600,000 s reads 1,000:00:00).
QString totalTimeText(int seconds);

} // namespace sonvale
