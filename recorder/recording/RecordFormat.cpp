/*
 * Turns the stored recording settings into a file kind, a file extension and a sample format.
 */
#include "RecordFormat.h"

#include "text/FormatText.h"

namespace sonvale {

// The match is exact and case-sensitive, so "wav" in lower case gives MP3.
FileKind fileKindFor(const QString& recMode) {
    if (recMode == QLatin1String("WAV"))
        return FileKind::kWav;
    if (recMode == QLatin1String("OGG"))
        return FileKind::kOgg;
    return FileKind::kMp3;
}

QString extensionFor(FileKind fileKind) {
    switch (fileKind) {
    case FileKind::kWav:
        return QStringLiteral(".wav");
    case FileKind::kOgg:
        return QStringLiteral(".ogg");
    case FileKind::kMp3:
        break;
    }
    return QStringLiteral(".mp3");
}

FileFormat fileFormatFor(const RecorderState& state) {
    FileFormat format;
    if (fileKindFor(state.RecMode) == FileKind::kOgg) {
        format.channels = oggChanAt(indexOfOggChan(state.OGGchan));
    } else {
        format.channels = wavChanAt(indexOfWavChan(state.WavChan));
    }
    // Only the channel count depends on the kind: Ogg files take rate and bits from the WAV
    // settings too.
    format.rate = wavRateAt(indexOfWavRate(state.WavRate));
    format.bits = wavBitsAt(indexOfWavBits(state.WavBits));
    format.vorbisLevel = vorbisLevelOf(state.OGGqual);
    return format;
}

} // namespace sonvale
