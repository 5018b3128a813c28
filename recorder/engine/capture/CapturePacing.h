#pragma once

// How often captured sound moves, shared by the real and the simulated card so the logic
// tests see the pace users get. Each step wakes the sound server, our loop thread and the
// user-interface thread, so it is as slow as the level meter and the sound display allow:
// ten updates a second still follow speech.

namespace sonvale::capture {

// The recorder's Timer event, and the UI side's drain of what was captured.
inline constexpr int kTimerPeriodMs = 100;
// What the sound server hands over at once.
inline constexpr int kFragmentMs = 100;

} // namespace sonvale::capture
