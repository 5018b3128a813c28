// Feeds one input to the file reader the way the player uses it: open, read, seek, read.
// Built into the libFuzzer target and into the replay program that runs in every test run.

#include "engine/codec/AudioReader.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The reader reads files by name, so each input becomes a file in a folder of this process's
// own.
const QString& inputPath() {
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("input"));
    return path;
}

void readSome(sonvale::AudioReader& reader, std::vector<std::int16_t>& buffer, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        if (reader.read(buffer.data(), static_cast<std::int64_t>(buffer.size()) / 2) <= 0)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        QFile file(inputPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    sonvale::EngineError error = sonvale::EngineError::kNone;
    auto reader = sonvale::AudioReader::open(inputPath(), error);
    if (reader) {
        std::vector<std::int16_t> buffer(4096 * 2);
        readSome(*reader, buffer, 8);
        const std::int64_t count = reader->sampleCount();
        for (const std::int64_t target : {count / 2, count - 10, std::int64_t{0}, count + 1000}) {
            if (reader->seek(target))
                readSome(*reader, buffer, 2);
        }
    }
    QFile::remove(inputPath());
    return 0;
}
