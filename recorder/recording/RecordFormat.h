#pragma once

#include "engine/AudioEngine.h"
#include "state/RecorderState.h"

#include <QString>

namespace sonvale {

// What kind of file a recording writes: RecMode "WAV" or "OGG", MP3 for anything else.
FileKind fileKindFor(const QString& recMode);
// ".mp3", ".wav" or ".ogg".
QString extensionFor(FileKind fileKind);
// The WAV and Ogg Vorbis settings of a recording, as the options' lists show them.
FileFormat fileFormatFor(const RecorderState& state);

} // namespace sonvale
