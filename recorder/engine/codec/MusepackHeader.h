#pragma once

// The exact length of a Musepack SV8 file, from its stream header. FFmpeg reports the length
// of such a file only in whole blocks of 1152 × 64 samples (about 1.7 s at 44.1 kHz), which
// would make a short file look empty and a long one end early on the slider.

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace sonvale {

// The sample count the "SH" packet of an SV8 file (beginning "MPCK") states; nullopt when
// the bytes hold no such header or it says the count is unknown.
std::optional<std::int64_t> musepack8SampleCount(const QByteArray& start);

} // namespace sonvale
