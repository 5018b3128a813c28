/*
 * Works out where the audio frames of an MP3 lie by reading frame headers, without decoding sound.
 * The layout reader skips a leading tag, finds the first believable frame and takes the length and
 * trimming from an Info frame if there is one. Its result then tells the indexer where to start
 * walking, each header giving the distance to the next. Both move the device's read position, so
 * nothing else may use that device meanwhile.
 */
#include "Mp3Layout.h"

#include <QIODevice>

#include <algorithm>
#include <array>

namespace sonvale {

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// Kilobits per second, by layer (I, II, III) and then by the header's four-bit index. The zeros at
// both ends stand for indexes that parseMpegHeader rejects before looking here.
constexpr int kBitratesV1[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};
constexpr int kBitratesV2[3][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
// The MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them, so 44100 becomes 22050 or
// 11025.
constexpr int kRatesV1[3] = {44100, 48000, 32000};

} // namespace

// Reads exactly four bytes, which the caller must have available. For example, FF FB 90 00 is
// MPEG-1 Layer III, 128 kbps, 44100 Hz, stereo: 144 × 128000 / 44100 gives 417 bytes without
// padding.
std::optional<MpegFrameHeader> parseMpegHeader(const unsigned char* b) {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = (b[2] >> 4) & 15;
    const int rateIndex = (b[2] >> 2) & 3;
    // Reserved values are refused, and so is bitrate index 0 (free format), since no frame length
    // can be computed from it. These tests also keep the table lookups below in range.
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3)
        return std::nullopt;
    MpegFrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    const int divisor = h.version == 1 ? 1 : h.version == 2 ? 2 : 4;
    h.rate = kRatesV1[rateIndex] / divisor;
    h.channels = ((b[3] >> 6) & 3) == 3 ? 1 : 2;
    const int kbps = h.version == 1 ? kBitratesV1[h.layer - 1][bitrateIndex]
                                    : kBitratesV2[h.layer - 1][bitrateIndex];
    const int padding = (b[2] >> 1) & 1;
    if (h.layer == 1) {
        h.samplesPerFrame = 384;
        h.bytes = (12 * kbps * 1000 / h.rate + padding) * 4;
    } else {
        h.samplesPerFrame = (h.layer == 3 && h.version != 1) ? 576 : 1152;
        h.bytes = h.samplesPerFrame / 8 * kbps * 1000 / h.rate + padding;
    }
    return h.bytes >= 4 ? std::optional(h) : std::nullopt;
}

std::optional<std::int64_t> Mp3Layout::exactSampleCount() const {
    if (!hasInfoFrame || infoFrames <= 0)
        return std::nullopt;
    // For example, 100 frames of 1152 samples with delay 576 and padding 1200 hold 113424 samples.
    // A negative result means the fields contradict each other, and no exact length is given.
    const std::int64_t count = infoFrames * samplesPerFrame - encoderDelay - encoderPadding;
    return count >= 0 ? std::optional(count) : std::nullopt;
}

std::optional<Mp3Layout> readMp3Layout(QIODevice& file) {
    if (!file.seek(0))
        return std::nullopt;
    std::int64_t start = 0;
    QByteArray head = file.read(10);
    if (head.size() == 10 && head.startsWith("ID3")) {
        const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
        // The tag size is stored in four bytes of seven bits each and leaves out the 10-byte
        // header: 00 00 02 01 means 257, so the search starts at byte 267.
        start =
            10 + ((p[6] & 0x7F) << 21 | (p[7] & 0x7F) << 14 | (p[8] & 0x7F) << 7 | (p[9] & 0x7F));
        if (p[5] & 0x10)
            start += 10; // footer
    }
    // Look for two consecutive frame headers in the first 64 KiB after any tag.
    if (!file.seek(start))
        return std::nullopt;
    // The extra 4096 bytes let a candidate near the end of the search range still be checked
    // against the frame after it.
    const QByteArray window = file.read(64 * 1024 + 4096);
    const auto* bytes = reinterpret_cast<const unsigned char*>(window.constData());
    const qsizetype size = window.size();
    for (qsizetype at = 0; at + 4 <= size && at < 64 * 1024; ++at) {
        const auto header = parseMpegHeader(bytes + at);
        if (!header)
            continue;
        const qsizetype next = at + header->bytes;
        // Sync bits also turn up by chance in other data, so a readable following position must
        // hold a header too. When it lies beyond the window, as in a file of one short frame, the
        // first header is enough.
        if (next + 4 <= size && !parseMpegHeader(bytes + next))
            continue;
        Mp3Layout layout;
        layout.audioStart = start + at;
        layout.samplesPerFrame = header->samplesPerFrame;
        layout.rate = header->rate;
        if (header->layer != 3)
            return layout;
        // The Info tag sits behind the header and the Layer III side information, whose size
        // depends on version and channels: 36 bytes into an MPEG-1 stereo frame.
        const int sideInfo = header->version == 1 ? (header->channels == 1 ? 17 : 32)
                                                  : (header->channels == 1 ? 9 : 17);
        const qsizetype tagAt = at + 4 + sideInfo;
        if (tagAt + 8 > size)
            return layout;
        const QByteArray id = window.mid(tagAt, 4);
        if (id != "Xing" && id != "Info")
            return layout;
        const std::uint32_t flags = bigEndian32(bytes + tagAt + 4);
        qsizetype field = tagAt + 8;
        // Each flag announces an optional field, and the fields follow in this order, so absent
        // ones take no room. With all four present in an MPEG-1 stereo frame, the encoder's
        // extension starts 156 bytes into the frame.
        if (flags & 1) {
            if (field + 4 > size)
                return layout;
            layout.infoFrames = bigEndian32(bytes + field);
            field += 4;
        }
        if (flags & 2) {
            if (field + 4 <= size)
                layout.infoBytes = bigEndian32(bytes + field);
            field += 4;
        }
        if (flags & 4)
            field += 100;
        if (flags & 8)
            field += 4;
        // LAME's extension: 9 bytes of encoder name, then delay and padding at +21. Only an
        // encoder that writes it (LAME, or FFmpeg's "Lavf"/"Lavc") is believed, as decoders
        // do; what another Info frame holds there is not a delay.
        if (field + 24 <= size) {
            const QByteArray encoder = window.mid(field, 4);
            if (encoder == "LAME" || encoder == "Lavf" || encoder == "Lavc") {
                const unsigned char* lame = bytes + field;
                layout.hasEncoderTag = true;
                // Two 12-bit numbers share three bytes: 24 04 B0 gives delay 576 and padding 1200.
                layout.encoderDelay = (lame[21] << 4) | (lame[22] >> 4);
                layout.encoderPadding = ((lame[22] & 0x0F) << 8) | lame[23];
            }
        }
        layout.hasInfoFrame = true;
        layout.infoFrameStart = start + at;
        // The Info frame carries no sound, so the audio begins with the frame behind it.
        layout.audioStart = start + at + header->bytes;
        return layout;
    }
    return std::nullopt;
}

// Entry i is the offset of frame i, so it starts at sample i × samplesPerFrame, before any start
// trimming. The walk ends at the first position without a valid header, such as a trailing tag or
// damage, and returns what it found until then.
std::vector<std::int64_t> indexMp3Frames(QIODevice& file, const Mp3Layout& layout) {
    std::vector<std::int64_t> offsets;
    // The Info frame's count is only a hint: a damaged file can claim billions of frames. No
    // MPEG audio frame is shorter than 16 bytes, so the file's size bounds it.
    const std::int64_t mostFrames = std::max<std::int64_t>(file.size() - layout.audioStart, 0) / 16;
    if (layout.infoFrames > 0)
        offsets.reserve(static_cast<std::size_t>(std::min(layout.infoFrames, mostFrames)));
    constexpr qint64 kChunk = 1 << 20;
    QByteArray chunk;
    qint64 chunkStart = -1;
    std::int64_t at = layout.audioStart;
    std::array<unsigned char, 4> header{};
    while (true) {
        // A header that straddles the end of the chunk makes the next chunk start at that header,
        // so its four bytes are always read together.
        if (chunkStart < 0 || at < chunkStart || at + 4 > chunkStart + chunk.size()) {
            if (!file.seek(at))
                break;
            chunk = file.read(kChunk);
            chunkStart = at;
            if (chunk.size() < 4)
                break;
        }
        std::copy_n(reinterpret_cast<const unsigned char*>(chunk.constData()) + (at - chunkStart),
                    4, header.begin());
        const auto frame = parseMpegHeader(header.data());
        if (!frame)
            break;
        offsets.push_back(at);
        at += frame->bytes;
    }
    return offsets;
}

} // namespace sonvale
