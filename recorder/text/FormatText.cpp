/*
 * Turns the format fields of the state into a caption and a disk estimate, and translates between
 * stored values and positions in the option lists. The position is the only link between an
 * entry's label and its value, so the tables and formulas here keep the order of the entry lists.
 * The indexOf functions find a stored value's position and their At partners give the value there;
 * chained, they replace a value found in no entry by the list's fallback. The caption and the
 * estimate read the state through such chains.
 */
#include "FormatText.h"

#include "TextForms.h"

#include <array>
#include <cmath>

namespace sonvale {

namespace {

// In the order of wavRateEntries: moving or inserting a rate in one place only would pair labels
// with wrong values. The first rate also stands in for an unknown one.
constexpr std::array kWavRates = {48000, 44100, 22050, 11025, 8000};
constexpr std::array kChannels = {2, 1};
constexpr std::array kWavBits = {16, 8};
constexpr std::array kFlacBits = {16, 24};
constexpr int kFlacLevels = 9;
constexpr int kFlacDefaultLevel = 5;
constexpr std::array kOpusRates = {256000, 192000, 160000, 128000, 96000,
                                   64000,  48000,  32000,  24000,  16000};
// Counted from 0, so it has to move when a rate is added or removed ahead of 64000.
constexpr std::size_t kOpusDefaultIndex = 5; // 64 kbps
// The quality levels 0..10 by the bits each channel gets: speech is clear from about 16
// kbit/s, music transparent from about 64.
constexpr int kOpusLevels = 11;
constexpr int kOpusDefaultLevel = 6;
// Indexed by the level itself, lowest first, the reverse of the order in opusQualEntries.
constexpr std::array<int, kOpusLevels> kOpusLevelBps = {6000,  8000,  12000, 16000, 20000, 24000,
                                                        32000, 48000, 64000, 96000, 128000};
// Music in FLAC keeps about this share of its 16-bit PCM.
constexpr double kFlacShare = 0.6;
// The Ogg pages around Opus packets, measured at every bitrate offered.
constexpr int kOggPagesBps = 3500;
constexpr int kLevels = 11;
// libvorbis's nominal bitrates at 44100 Hz for the levels 0..10, mono and stereo.
constexpr std::array<int, kLevels> kVorbisMonoBps = {48000,  60000,  70000,  80000,  86000, 96000,
                                                     110000, 120000, 140000, 160000, 239920};
constexpr std::array<int, kLevels> kVorbisStereoBps = {
    64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000, 499821};

// Where a value stands in its list, and the value at a place; `fallback` for anything else.
template <std::size_t N>
int indexOf(const std::array<int, N>& values, int value, std::size_t fallback = 0) {
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] == value)
            return static_cast<int>(i);
    }
    return static_cast<int>(fallback);
}

// The fallback is a position, not a value, and must lie inside the table, because it is read
// without a range check.
template <std::size_t N>
int valueAt(const std::array<int, N>& values, int index, std::size_t fallback = 0) {
    // The sign is tested before the cast: -1, which a Qt combo box reports with nothing selected,
    // would become a huge unsigned position.
    return index >= 0 && index < static_cast<int>(N) ? values[static_cast<std::size_t>(index)]
                                                     : values[fallback];
}

// Level 10 first, as the list shows them.
int oggQualForIndex(int index) {
    // Position 0 gives 1000, and position 6 gives (11 - 1 - 6) × 100 = 400.
    return (kLevels - 1 - index) * 100;
}

QString channelWord(int channels) {
    return channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
}

QString kilobytesText(double bytes) {
    // Bytes become whole KB with grouping: 5292000 / 1024 = 5167.97 shows as 5,168.
    return formatNumber(bytes / 1024.0, QStringLiteral("#,##0")) +
           QStringLiteral("  KB (estimated)");
}

} // namespace

QStringList wavRateEntries() {
    return {QStringLiteral(" 48000 Pro (Studio)"), QStringLiteral(" 44100 High (CD)"),
            QStringLiteral(" 22050 Medium"), QStringLiteral(" 11025 Fair"),
            QStringLiteral("   8000 Low")};
}

QStringList wavChanEntries() {
    return {QStringLiteral("Stereo"), QStringLiteral("Mono")};
}

QStringList wavBitsEntries() {
    return {QStringLiteral("16 Bit"), QStringLiteral("  8 Bit")};
}

QStringList oggQualEntries() {
    QStringList entries{QStringLiteral(" Level 10 - Tirel")};
    // Levels 9 to 1 fill the places between the two named ends, so position p holds level 10 - p,
    // as oggQualForIndex computes it.
    for (int level = 9; level >= 1; --level)
        entries << QStringLiteral(" Level   %1").arg(level);
    entries << QStringLiteral(" Level   0 - Lo-Q");
    return entries;
}

QStringList oggChanEntries() {
    return wavChanEntries();
}

QStringList flacBitsEntries() {
    return {QStringLiteral("16 Bit"), QStringLiteral("24 Bit")};
}

QStringList flacLevelEntries() {
    QStringList entries;
    // Unlike the quality lists this one runs upward, so position and level are the same number,
    // which indexOfFlacLevel and flacLevelAt rely on.
    for (int level = 0; level < kFlacLevels; ++level) {
        const QString name = level == 0                   ? QStringLiteral(" - Fastest")
                             : level == kFlacDefaultLevel ? QStringLiteral(" - Normal")
                             : level == kFlacLevels - 1   ? QStringLiteral(" - Smallest")
                                                          : QString();
        entries << QStringLiteral(" Level %1").arg(level) + name;
    }
    return entries;
}

QStringList opusRateEntries() {
    return {QStringLiteral(" 256 Kbps - Studio"), QStringLiteral(" 192 Kbps"),
            QStringLiteral(" 160 Kbps"),          QStringLiteral(" 128 Kbps - Music"),
            QStringLiteral("   96 Kbps"),         QStringLiteral("   64 Kbps - Radio"),
            QStringLiteral("   48 Kbps"),         QStringLiteral("   32 Kbps - Voice"),
            QStringLiteral("   24 Kbps"),         QStringLiteral("   16 Kbps - Phone")};
}

// Position 1 corresponds to the OPUSmode value 1 tested in opusBitrateOf and formatCaption; both
// treat every other value as by bitrate.
QStringList opusModeEntries() {
    return {QStringLiteral("By Bitrate"), QStringLiteral("By Quality")};
}

QStringList opusQualEntries() {
    QStringList entries{QStringLiteral(" Level 10 - Best")};
    for (int level = kOpusLevels - 2; level >= 1; --level)
        entries << QStringLiteral(" Level   %1").arg(level);
    entries << QStringLiteral(" Level   0 - Smallest");
    return entries;
}

int indexOfOpusQual(int opusQual) {
    // Level 6 sits at 11 - 1 - 6 = 4; a value such as 42 is first taken as level 6 and lands there
    // too.
    return kOpusLevels - 1 -
           (opusQual >= 0 && opusQual < kOpusLevels ? opusQual : kOpusDefaultLevel);
}
int opusQualAt(int index) {
    return index >= 0 && index < kOpusLevels ? kOpusLevels - 1 - index : kOpusDefaultLevel;
}
int opusChannelBitrate(int opusQual) {
    // The round trip through the list position turns any number into a level from 0 to 10, which
    // keeps the table access in range.
    return kOpusLevelBps[static_cast<std::size_t>(opusQualAt(indexOfOpusQual(opusQual)))];
}
int opusBitrateOf(const RecorderState& state) {
    // A quality level is paid for per channel: level 6 in stereo takes 32000 × 2 = 64000. A chosen
    // bitrate already covers all channels and is not multiplied.
    if (state.OPUSmode == 1)
        return opusChannelBitrate(state.OPUSqual) * wavChanAt(indexOfWavChan(state.OPUSchan));
    return opusRateAt(indexOfOpusRate(state.OPUSrate));
}

int indexOfFlacBits(int flacBits) {
    return indexOf(kFlacBits, flacBits);
}
int indexOfFlacLevel(int flacLevel) {
    return flacLevel >= 0 && flacLevel < kFlacLevels ? flacLevel : kFlacDefaultLevel;
}
int indexOfOpusRate(int opusRate) {
    return indexOf(kOpusRates, opusRate, kOpusDefaultIndex);
}
int flacBitsAt(int index) {
    return valueAt(kFlacBits, index);
}
int flacLevelAt(int index) {
    return index >= 0 && index < kFlacLevels ? index : kFlacDefaultLevel;
}
int opusRateAt(int index) {
    return valueAt(kOpusRates, index, kOpusDefaultIndex);
}

int indexOfWavRate(int wavRate) {
    return indexOf(kWavRates, wavRate);
}
int indexOfWavChan(int wavChan) {
    return indexOf(kChannels, wavChan);
}
int indexOfWavBits(int wavBits) {
    return indexOf(kWavBits, wavBits);
}
int indexOfOggChan(int oggChan) {
    return indexOf(kChannels, oggChan);
}
int indexOfOggQual(int oggQual) {
    // 400 passes and becomes position 10 - 4 = 6, whereas 450, 1100 and -100 select position 0,
    // which is level 10. The sign needs its own test, since -100 % 100 is 0 as well.
    if (oggQual < 0 || oggQual % 100 != 0 || oggQual / 100 >= kLevels)
        return 0;
    return kLevels - 1 - oggQual / 100;
}

int wavRateAt(int index) {
    return valueAt(kWavRates, index);
}
int wavChanAt(int index) {
    return valueAt(kChannels, index);
}
int wavBitsAt(int index) {
    return valueAt(kWavBits, index);
}
int oggChanAt(int index) {
    return valueAt(kChannels, index);
}
int oggQualAt(int index) {
    return oggQualForIndex(index >= 0 && index < kLevels ? index : 0);
}

int vorbisLevelOf(int oggQual) {
    // Gives 4 for 400, and 10 for a value in no entry, because position 0 stands for 1000.
    return oggQualAt(indexOfOggQual(oggQual)) / 100;
}

QString formatCaption(const RecorderState& state) {
    // The comparison is exact, capitals included: "wav" would match no branch and give an empty
    // caption.
    if (state.RecMode == QLatin1String("WAV")) {
        return QStringLiteral("WAV - %1 Hz - %2 Bit - %3")
            .arg(wavRateAt(indexOfWavRate(state.WavRate)))
            .arg(wavBitsAt(indexOfWavBits(state.WavBits)))
            .arg(channelWord(wavChanAt(indexOfWavChan(state.WavChan))));
    }
    if (state.RecMode == QLatin1String("OGG")) {
        return QStringLiteral("OGG - Level %1 - %2")
            .arg(vorbisLevelOf(state.OGGqual))
            .arg(channelWord(oggChanAt(indexOfOggChan(state.OGGchan))));
    }
    if (state.RecMode == QLatin1String("FLAC")) {
        return QStringLiteral("FLAC - %1 Hz - %2 Bit - %3")
            .arg(wavRateAt(indexOfWavRate(state.FLACrate)))
            .arg(flacBitsAt(indexOfFlacBits(state.FLACbits)))
            .arg(channelWord(wavChanAt(indexOfWavChan(state.FLACchan))));
    }
    if (state.RecMode == QLatin1String("OPUS")) {
        const QString channels = channelWord(wavChanAt(indexOfWavChan(state.OPUSchan)));
        if (state.OPUSmode == 1) {
            return QStringLiteral("OPUS - Level %1 - %2")
                .arg(opusQualAt(indexOfOpusQual(state.OPUSqual)))
                .arg(channels);
        }
        // The rate is stored in bits per second, so 64000 is shown as 64.
        return QStringLiteral("OPUS - %1 Kbps - %2")
            .arg(opusRateAt(indexOfOpusRate(state.OPUSrate)) / 1000)
            .arg(channels);
    }
    return {};
}

QString formatDiskPerMinute(const RecorderState& state) {
    if (state.RecMode == QLatin1String("WAV")) {
        return wavDiskPerMinute(wavRateAt(indexOfWavRate(state.WavRate)),
                                wavChanAt(indexOfWavChan(state.WavChan)),
                                wavBitsAt(indexOfWavBits(state.WavBits)));
    }
    if (state.RecMode == QLatin1String("OGG")) {
        return oggDiskPerMinute(vorbisLevelOf(state.OGGqual),
                                oggChanAt(indexOfOggChan(state.OGGchan)));
    }
    if (state.RecMode == QLatin1String("FLAC")) {
        return flacDiskPerMinute(wavRateAt(indexOfWavRate(state.FLACrate)),
                                 wavChanAt(indexOfWavChan(state.FLACchan)));
    }
    if (state.RecMode == QLatin1String("OPUS"))
        return opusDiskPerMinute(opusBitrateOf(state));
    return {};
}

QString wavDiskPerMinute(int rate, int channels, int bits) {
    // Bytes per sample are whole: 16 bits give 2 and 8 bits give 1. Converting the rate first lets
    // the product grow as a double, beyond the range of int.
    const double bytes = static_cast<double>(rate) * channels * (bits / 8) * 60.0;
    return kilobytesText(bytes);
}

QString oggDiskPerMinute(int level, int channels) {
    // A level out of range takes the figure for level 0, not the list's fallback of level 10;
    // formatDiskPerMinute passes only 0 to 10.
    const auto at = static_cast<std::size_t>(level >= 0 && level < kLevels ? level : 0);
    // Every channel count but 1 reads the stereo table. Level 4 in stereo takes 128000 × 60 / 8 =
    // 960000 bytes, 937.5 KB, shown as 938.
    const int bps = channels == 1 ? kVorbisMonoBps[at] : kVorbisStereoBps[at];
    return kilobytesText(bps * 60.0 / 8.0);
}

QString flacDiskPerMinute(int rate, int channels) {
    // The 2 is the bytes of a 16-bit sample: 44100 Hz in stereo gives 44100 × 2 × 2 × 60 × 0.6 =
    // 6350400 bytes, shown as 6,202 KB.
    return kilobytesText(static_cast<double>(rate) * channels * 2 * 60.0 * kFlacShare);
}

QString opusDiskPerMinute(int bitrate) {
    // At 64000 this is (64000 + 3500) × 60 / 8 = 506250 bytes, shown as 494 KB. The page cost is a
    // fixed amount, so it weighs most at low bitrates.
    return kilobytesText((bitrate + kOggPagesBps) * 60.0 / 8.0);
}

} // namespace sonvale
