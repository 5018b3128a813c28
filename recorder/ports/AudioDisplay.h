#pragma once

#include "engine/AudioEngine.h"

namespace sonvale {

// The sound display control on the main window.
class AudioDisplay2 {
public:
    virtual ~AudioDisplay2() = default;
    virtual int PointCount() const = 0;
    virtual void SetPointCount(int points) = 0;
    virtual void DrawArray(const DisplayData& data) = 0;
};

} // namespace sonvale
