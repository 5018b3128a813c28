#include "MusepackHeader.h"

namespace sonvale {

namespace {

// SV8 numbers: big-endian groups of 7 bits, the top bit set on every byte but the last.
std::optional<std::int64_t> readVariable(const QByteArray& bytes, qsizetype& at) {
    std::int64_t value = 0;
    for (int i = 0; i < 9 && at < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::int64_t> musepack8SampleCount(const QByteArray& start) {
    if (!start.startsWith("MPCK"))
        return std::nullopt;
    qsizetype at = 4;
    // Packets: a two-letter key, their whole size (key and size field included), the payload.
    while (at + 2 < start.size()) {
        const qsizetype packet = at;
        const QByteArray key = start.mid(at, 2);
        at += 2;
        const auto size = readVariable(start, at);
        if (!size || *size < at - packet)
            return std::nullopt;
        if (key == "SH") {
            at += 4 + 1; // CRC, stream version
            const auto samples = readVariable(start, at);
            if (!samples || *samples <= 0)
                return std::nullopt;
            return samples;
        }
        if (key == "AP" || key == "SE") // audio before any stream header: none to come
            return std::nullopt;
        at = packet + static_cast<qsizetype>(*size);
    }
    return std::nullopt;
}

} // namespace sonvale
