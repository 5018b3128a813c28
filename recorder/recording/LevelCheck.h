#pragma once

#include "ports/RecorderContext.h"

namespace sonvale {

// Preview and Go (in the options and on the main window): the recorder listens to the input
// so the level meter moves; Go also lets Auto Set adjust the volume again. Nothing while a
// file plays, which holds the sound card.
inline void startLevelCheck(RecorderContext& ctx, bool levelSetDone) {
    RecorderState& s = ctx.state;
    if (s.IsPlaying)
        return;
    s.LevelSetDone = levelSetDone;
    if (ctx.engine.record->IsRunning())
        return;
    ctx.engine.record->Start();
}

} // namespace sonvale
