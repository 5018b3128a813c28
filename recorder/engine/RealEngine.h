#pragma once

#include "engine/AudioEngine.h"

namespace sonvale {

// The engine the recorder runs on: capture and playback through the sound server, files
// through LAME and FFmpeg.
EngineObjects createRealEngine();

} // namespace sonvale
