// The reader module: the FFmpeg reader behind the small interface the program loads at run
// time.

#include "AudioReader.h"
#include "FileReader.h"
#include "engine/AudioEngine.h"

namespace sonvale {
namespace {

class ModuleReader final : public FileReader {
public:
    explicit ModuleReader(std::unique_ptr<AudioReader> reader) : m_reader(std::move(reader)) {}
    int rate() const override { return m_reader->rate(); }
    int channels() const override { return m_reader->channels(); }
    std::int64_t sampleCount() const override { return m_reader->sampleCount(); }
    std::int64_t read(std::int16_t* out, std::int64_t frames) override {
        return m_reader->read(out, frames);
    }
    bool seek(std::int64_t frame) override { return m_reader->seek(frame); }

private:
    std::unique_ptr<AudioReader> m_reader;
};

} // namespace
} // namespace sonvale

extern "C" __attribute__((visibility("default"))) int sonvale_reader_version() {
    return sonvale::reader_module::kInterfaceVersion;
}

extern "C" __attribute__((visibility("default"))) sonvale::FileReader*
sonvale_reader_open(const QString& path, sonvale::EngineError& error) {
    // Nothing thrown may cross into the program: a reader that cannot be made is a failure.
    try {
        auto reader = sonvale::AudioReader::open(path, error);
        return reader ? new sonvale::ModuleReader(std::move(reader)) : nullptr; // caller owns
    } catch (...) {
        error = sonvale::EngineError::kCannotOpen;
        return nullptr;
    }
}
