#include "RealEngine.h"

#include "codec/CodecAudioFile.h"
#include "pulse/PulseAudioPlayer.h"
#include "pulse/PulseAudioRecord.h"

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
