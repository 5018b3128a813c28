#pragma once

#include "engine/AudioEngine.h"
#include "ports/Platform.h"
#include "state/RecorderState.h"
#include "state/SettingsBackend.h"

#include <functional>

namespace sonvale {

class MainView;
class OptionsView;

// Everything the recorder's logic shares: the program-wide state, the settings store, the
// platform seams, the engine objects and the main window's view.
struct RecorderContext {
    RecorderContext(Platform platformSeams, SettingsBackend& settings)
        : platform(platformSeams), store(settings) {}

    RecorderState state;
    Platform platform;
    SettingsBackend& store;
    EngineObjects engine;
    MainView* view = nullptr;
    OptionsView* options = nullptr;

    // A WAV recording moves on to its next file once the file holds this many bytes, far
    // enough below the 4 GB a WAV header can count for the check's interval at any rate.
    qint64 wavSplitBytes = 4'000'000'000;
};

using EngineFactory = std::function<EngineObjects()>;

} // namespace sonvale
