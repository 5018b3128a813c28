#pragma once

#include "engine/AudioEngine.h"
#include "state/RecorderState.h"

#include <QString>

namespace sonvale {

// What kind of file a recording writes: RecMode "WAV", "OGG", "FLAC" or "OPUS", MP3 for
// anything else.
FileKind fileKindFor(const QString& recMode);
// ".mp3", ".wav", ".ogg", ".flac" or ".opus".
QString extensionFor(FileKind fileKind);
// The settings of a recording in any format but MP3, as the options' lists show them.
FileFormat fileFormatFor(const RecorderState& state);

} // namespace sonvale
