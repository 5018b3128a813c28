/*
 * Turns the recorder's settings into what the engine needs to write a file: the RecMode text picks
 * a FileKind, and that picks the extension and which format's own settings fill the FileFormat.
 * Nothing is remembered between calls, so each call reflects the settings as they stand.
 */
#include "RecordFormat.h"

#include "text/FormatText.h"

namespace sonvale {

// The match is exact and case-sensitive: "wav" or an empty text gives kMp3.
FileKind fileKindFor(const QString& recMode) {
    if (recMode == QLatin1String("WAV"))
        return FileKind::kWav;
    if (recMode == QLatin1String("OGG"))
        return FileKind::kOgg;
    if (recMode == QLatin1String("FLAC"))
        return FileKind::kFlac;
    if (recMode == QLatin1String("OPUS"))
        return FileKind::kOpus;
    return FileKind::kMp3;
}

QString extensionFor(FileKind fileKind) {
    switch (fileKind) {
    case FileKind::kWav:
        return QStringLiteral(".wav");
    case FileKind::kOgg:
        return QStringLiteral(".ogg");
    case FileKind::kFlac:
        return QStringLiteral(".flac");
    case FileKind::kOpus:
        return QStringLiteral(".opus");
    case FileKind::kMp3:
        break;
    }
    return QStringLiteral(".mp3");
}

FileFormat fileFormatFor(const RecorderState& state) {
    FileFormat format;
    const FileKind kind = fileKindFor(state.RecMode);
    switch (kind) {
    case FileKind::kOgg:
        format.channels = oggChanAt(indexOfOggChan(state.OGGchan));
        break;
    case FileKind::kFlac:
        format.channels = wavChanAt(indexOfWavChan(state.FLACchan));
        break;
    case FileKind::kOpus:
        format.channels = wavChanAt(indexOfWavChan(state.OPUSchan));
        break;
    default:
        format.channels = wavChanAt(indexOfWavChan(state.WavChan));
        break;
    }
    // Only FLAC has a rate of its own; the other kinds, OGG and Opus included, take WavRate.
    format.rate =
        wavRateAt(indexOfWavRate(kind == FileKind::kFlac ? state.FLACrate : state.WavRate));
    // These fields are filled whatever the kind, so a WAV recording's format carries a FLAC level
    // too.
    format.bits = wavBitsAt(indexOfWavBits(state.WavBits));
    format.vorbisLevel = vorbisLevelOf(state.OGGqual);
    format.flacBits = flacBitsAt(indexOfFlacBits(state.FLACbits));
    format.flacLevel = flacLevelAt(indexOfFlacLevel(state.FLAClevel));
    format.opusBitrate = opusBitrateOf(state);
    return format;
}

} // namespace sonvale
