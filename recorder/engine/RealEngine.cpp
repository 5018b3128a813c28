/*
 * Builds the four engine objects and hands their ownership to the caller; the encoder is not
 * attached to the file here, so SetEncoder remains the caller's step.
 */
#include "engine/RealEngine.h"

#include "engine/codec/CodecAudioFile.h"
#include "engine/pulse/PulseAudioPlayer.h"
#include "engine/pulse/PulseAudioRecord.h"

namespace sonvale {

EngineObjects createRealEngine() {
    EngineObjects objects;
    objects.record = std::make_unique<pulse::PulseAudioRecord>();
    objects.player = std::make_unique<pulse::PulseAudioPlayer>();
    objects.file = std::make_unique<CodecAudioFile>();
    objects.encoder = std::make_unique<Mp3LameEncoder>();
    return objects;
}

} // namespace sonvale
