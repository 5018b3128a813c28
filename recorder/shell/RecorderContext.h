#pragma once

#include "engine/AudioEngine.h"
#include "platform/Platform.h"
#include "state/RecorderState.h"
#include "state/SettingsBackend.h"

#include <functional>

namespace sonvale {

class MainView;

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
    // StopPlayback, provided by the player.
    std::function<void()> stopPlayback;
};

using EngineFactory = std::function<EngineObjects()>;

} // namespace sonvale
