// The WAV, Ogg Vorbis, FLAC and Opus formats in words: the lists' entries and the stored values
// they stand for, the main window's captions, the disk estimates, and the stored values the
// settings file may hold.

#include "TestHarness.h"
#include "recording/RecordFormat.h"
#include "state/SettingsStore.h"
#include "text/FormatText.h"

#include <gtest/gtest.h>

using namespace sonvale;

// The rows are the full product of five rates, two channel counts and two sample sizes. The
// estimate is rate × channels × bits / 8 × 60 bytes, divided by 1024 and rounded to the nearest
// KB: 44100 Hz, mono, 8 bit gives 2,646,000 bytes, or 2583.98, shown as 2,584.
TEST(FormatText, WavCaptionsAndEstimatesForEveryRateChannelAndSampleSize) {
    struct Row {
        int rate;
        int channels;
        int bits;
        // The whole displayed text is compared, so the thousands comma and the two spaces before
        // KB count as well as the number.
        const char* estimate;
    };
    // The first row also fixes the rounding of halves: 48000 × 60 / 1024 is exactly 2812.5 and
    // must come out as 2,813.
    const Row rows[] = {
        {48000, 1, 8, "2,813  KB (estimated)"}, {48000, 1, 16, "5,625  KB (estimated)"},
        {48000, 2, 8, "5,625  KB (estimated)"}, {48000, 2, 16, "11,250  KB (estimated)"},
        {44100, 1, 8, "2,584  KB (estimated)"}, {44100, 1, 16, "5,168  KB (estimated)"},
        {44100, 2, 8, "5,168  KB (estimated)"}, {44100, 2, 16, "10,336  KB (estimated)"},
        {22050, 1, 8, "1,292  KB (estimated)"}, {22050, 1, 16, "2,584  KB (estimated)"},
        {22050, 2, 8, "2,584  KB (estimated)"}, {22050, 2, 16, "5,168  KB (estimated)"},
        {11025, 1, 8, "646  KB (estimated)"},   {11025, 1, 16, "1,292  KB (estimated)"},
        {11025, 2, 8, "1,292  KB (estimated)"}, {11025, 2, 16, "2,584  KB (estimated)"},
        {8000, 1, 8, "469  KB (estimated)"},    {8000, 1, 16, "938  KB (estimated)"},
        {8000, 2, 8, "938  KB (estimated)"},    {8000, 2, 16, "1,875  KB (estimated)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.rate << " Hz " << row.channels << " ch " << row.bits << " bit");
        RecorderState state;
        state.RecMode = QStringLiteral("WAV");
        state.WavRate = row.rate;
        state.WavChan = row.channels;
        state.WavBits = row.bits;
        // The estimate is reached twice, through the state with RecMode choosing the format and
        // then from bare numbers, so the two routes cannot drift apart.
        EXPECT_EQ(formatDiskPerMinute(state), QString::fromLatin1(row.estimate));
        EXPECT_EQ(wavDiskPerMinute(row.rate, row.channels, row.bits),
                  QString::fromLatin1(row.estimate));
        // The caption puts the bits before the channels, unlike the rows. Each arg() fills the
        // lowest marker still open, so the calls must stay in the order rate, bits, channels.
        EXPECT_EQ(formatCaption(state), QStringLiteral("WAV - %1 Hz - %2 Bit - %3")
                                            .arg(row.rate)
                                            .arg(row.bits)
                                            .arg(row.channels == 1 ? "Mono" : "Stereo"));
    }
}

// Vorbis has no fixed bitrate, so the estimate works from a nominal one for the level and channel
// count: 192 kbps is 192000 / 8 × 60 / 1024 = 1406.25, shown as 1,406. The nominal rate belongs to
// the pair and is not a per-channel figure: level 0 has 48 kbps in mono and 64 in stereo.
TEST(FormatText, OggCaptionsAndEstimatesFollowTheLevelsNominalBitrate) {
    struct Row {
        // The stored quality is the level times 100, so 400 is Level 4.
        int oggQual;
        int channels;
        const char* caption;
        const char* estimate;
    };
    const Row rows[] = {
        {0, 1, "OGG - Level 0 - Mono", "352  KB (estimated)"},         // 48 kbps
        {0, 2, "OGG - Level 0 - Stereo", "469  KB (estimated)"},       // 64 kbps
        {400, 2, "OGG - Level 4 - Stereo", "938  KB (estimated)"},     // 128 kbps
        {600, 2, "OGG - Level 6 - Stereo", "1,406  KB (estimated)"},   // 192 kbps
        {1000, 1, "OGG - Level 10 - Mono", "1,757  KB (estimated)"},   // 239.92 kbps
        {1000, 2, "OGG - Level 10 - Stereo", "3,661  KB (estimated)"}, // 499.821 kbps
        // Not a level of the list: its default entry, Level 10.
        {450, 2, "OGG - Level 10 - Stereo", "3,661  KB (estimated)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        RecorderState state;
        state.RecMode = QStringLiteral("OGG");
        state.OGGqual = row.oggQual;
        state.OGGchan = row.channels;
        // Caption and estimate must fall back together: for 450 both describe Level 10, not a
        // level between 4 and 5.
        EXPECT_EQ(formatCaption(state), QString::fromLatin1(row.caption));
        EXPECT_EQ(formatDiskPerMinute(state), QString::fromLatin1(row.estimate));
    }
    // Other formats are left to their own routines.
    RecorderState mp3;
    // An empty text means that these routines do not handle the mode. WMA gets the same answer as
    // MP3, in line with fileKindFor, which treats it as an MP3.
    mp3.RecMode = QStringLiteral("MP3");
    EXPECT_TRUE(formatCaption(mp3).isEmpty());
    EXPECT_TRUE(formatDiskPerMinute(mp3).isEmpty());
    mp3.RecMode = QStringLiteral("WMA");
    EXPECT_TRUE(formatCaption(mp3).isEmpty());
}

// The lists work by position: an indexOf function turns a stored value into a row and an At
// function turns a row into a value. Both directions must agree with the order of the entries, so
// reordering a list means changing its lookups too.
TEST(FormatText, ListsMapStoredValuesBothWaysAndUnknownValuesToTheDefaultEntry) {
    // The leading spaces are part of the entries and are compared exactly.
    EXPECT_EQ(wavRateEntries(), QStringList({" 48000 Pro (Studio)", " 44100 High (CD)",
                                             " 22050 Medium", " 11025 Fair", "   8000 Low"}));
    EXPECT_EQ(wavChanEntries(), QStringList({"Stereo", "Mono"}));
    EXPECT_EQ(wavBitsEntries(), QStringList({"16 Bit", "  8 Bit"}));
    EXPECT_EQ(oggChanEntries(), QStringList({"Stereo", "Mono"}));
    EXPECT_EQ(oggQualEntries(),
              QStringList({" Level 10 - Tirel", " Level   9", " Level   8", " Level   7",
                           " Level   6", " Level   5", " Level   4", " Level   3", " Level   2",
                           " Level   1", " Level   0 - Lo-Q"}));

    // Every entry's value selects that entry again.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(indexOfWavRate(wavRateAt(i)), i);
    // Quality runs downwards through the list: row 0 is 1000, row 6 is 400 and row 10 is 0.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(indexOfOggQual(oggQualAt(i)), i);
        EXPECT_EQ(oggQualAt(i), (10 - i) * 100);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(indexOfWavChan(wavChanAt(i)), i);
        EXPECT_EQ(indexOfWavBits(wavBitsAt(i)), i);
        EXPECT_EQ(indexOfOggChan(oggChanAt(i)), i);
    }
    EXPECT_EQ(indexOfWavRate(44100), 1);
    EXPECT_EQ(indexOfOggQual(400), 6);
    EXPECT_EQ(wavBitsAt(1), 8);
    EXPECT_EQ(wavChanAt(1), 1);
    // Values in no entry, and indexes outside a list, give the default entry.
    for (int rate : {96000, 0, -44100, 44101})
        EXPECT_EQ(indexOfWavRate(rate), 0) << rate;
    // Near misses are not rounded: 401 goes to row 0, Level 10, rather than to its neighbour 400.
    for (int quality : {-100, 50, 1100, 401})
        EXPECT_EQ(indexOfOggQual(quality), 0) << quality;
    EXPECT_EQ(indexOfWavChan(3), 0);
    EXPECT_EQ(indexOfWavBits(24), 0);
    // Five rates occupy rows 0 to 4, so 5 is the first index past the end; -1 is what a list with
    // nothing selected commonly reports. Both give the value of row 0.
    EXPECT_EQ(wavRateAt(5), 48000);
    EXPECT_EQ(wavRateAt(-1), 48000);
    EXPECT_EQ(oggQualAt(11), 1000);
}

// The mode is matched exactly, including case and trailing spaces. Whatever does not match, even
// an empty text, records as MP3, so a damaged setting still yields a usable file kind.
TEST(FormatText, RecModeChoosesTheFileKindAndItsExtension) {
    struct Row {
        const char* recMode;
        FileKind kind;
        const char* extension;
    };
    const Row rows[] = {{"MP3", FileKind::kMp3, ".mp3"},    {"WAV", FileKind::kWav, ".wav"},
                        {"OGG", FileKind::kOgg, ".ogg"},    {"WMA", FileKind::kMp3, ".mp3"},
                        {"wav", FileKind::kMp3, ".mp3"},    {"", FileKind::kMp3, ".mp3"},
                        {"OGG ", FileKind::kMp3, ".mp3"},   {"FLAC", FileKind::kFlac, ".flac"},
                        {"OPUS", FileKind::kOpus, ".opus"}, {"Opus", FileKind::kMp3, ".mp3"},
                        {"flac", FileKind::kMp3, ".mp3"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.recMode);
        EXPECT_EQ(fileKindFor(QString::fromLatin1(row.recMode)), row.kind);
        // The extension is checked from the expected kind, not from the result above, so a wrong
        // kind does not also show up as a wrong extension.
        EXPECT_EQ(extensionFor(row.kind), QString::fromLatin1(row.extension));
    }
    // The WAV and OGG channel counts differ on purpose: a format built from the wrong mode's field
    // would show 2 here instead of 1.
    RecorderState state;
    state.RecMode = QStringLiteral("OGG");
    state.WavChan = 2;
    state.OGGchan = 1;
    state.OGGqual = 300;
    FileFormat format = fileFormatFor(state);
    EXPECT_EQ(format.channels, 1);
    // The stored 300 becomes level 3, the stored value divided by 100.
    EXPECT_EQ(format.vorbisLevel, 3);
    // The same state is reused with its OGG fields still set, so the 2 channels expected next can
    // come from WavChan but not from OGGchan.
    state.RecMode = QStringLiteral("WAV");
    state.WavRate = 11025;
    state.WavBits = 8;
    format = fileFormatFor(state);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.rate, 11025);
    EXPECT_EQ(format.bits, 8);
}

// FLAC is estimated as 60 % of 16-bit PCM: 44100 × 2 × 2 × 60 / 1024 × 0.6 is 6201.6, shown as
// 6,202. Opus adds 3.5 kbit/s to its bitrate: 67,500 / 8 × 60 / 1024 is 494.4, shown as 494.
TEST(FormatText, FlacAndOpusCaptionsEstimatesAndLists) {
    struct Row {
        const char* recMode;
        int rate; // FLAC's rate, or Opus's bitrate
        int channels;
        int bits;     // FLAC only
        int opusMode; // Opus only: 0 by bitrate, 1 by quality
        // Rows by bitrate must ignore this value, as the mono 64 Kbps row with quality 10 shows;
        // rows by quality must likewise ignore the rate of 16000 they carry.
        int opusQual;
        const char* caption;
        const char* estimate;
    };
    const Row rows[] = {
        // 60 % of the 16-bit sound, whatever the bits of the file.
        {"FLAC", 44100, 2, 16, 0, 0, "FLAC - 44100 Hz - 16 Bit - Stereo", "6,202  KB (estimated)"},
        {"FLAC", 44100, 2, 24, 0, 0, "FLAC - 44100 Hz - 24 Bit - Stereo", "6,202  KB (estimated)"},
        {"FLAC", 8000, 1, 24, 0, 0, "FLAC - 8000 Hz - 24 Bit - Mono", "563  KB (estimated)"},
        // What the lists show for values they do not hold.
        {"FLAC", 12345, 7, 12, 0, 0, "FLAC - 48000 Hz - 16 Bit - Stereo", "6,750  KB (estimated)"},
        // By bitrate: the file's bitrate and 3.5 kbit/s of Ogg pages, whatever the channels.
        {"OPUS", 64000, 2, 0, 0, 0, "OPUS - 64 Kbps - Stereo", "494  KB (estimated)"},
        {"OPUS", 64000, 1, 0, 0, 10, "OPUS - 64 Kbps - Mono", "494  KB (estimated)"},
        {"OPUS", 16000, 1, 0, 0, 0, "OPUS - 16 Kbps - Mono", "143  KB (estimated)"},
        {"OPUS", 256000, 2, 0, 0, 0, "OPUS - 256 Kbps - Stereo", "1,901  KB (estimated)"},
        {"OPUS", 1, 2, 0, 0, 0, "OPUS - 64 Kbps - Stereo", "494  KB (estimated)"},
        // By quality: the level's bits for each channel (level 6: 32 kbit/s).
        {"OPUS", 16000, 2, 0, 1, 6, "OPUS - Level 6 - Stereo", "494  KB (estimated)"},
        {"OPUS", 16000, 1, 0, 1, 6, "OPUS - Level 6 - Mono", "260  KB (estimated)"},
        {"OPUS", 16000, 1, 0, 1, 0, "OPUS - Level 0 - Mono", "70  KB (estimated)"},
        {"OPUS", 16000, 2, 0, 1, 10, "OPUS - Level 10 - Stereo", "1,901  KB (estimated)"},
        {"OPUS", 16000, 2, 0, 1, 11, "OPUS - Level 6 - Stereo", "494  KB (estimated)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        RecorderState state;
        state.RecMode = QString::fromLatin1(row.recMode);
        // One column fills the fields of both formats. RecMode decides which of them is read, so
        // the other format's copy has no effect on the result.
        state.FLACrate = state.OPUSrate = row.rate;
        state.FLACchan = state.OPUSchan = row.channels;
        state.FLACbits = row.bits;
        state.OPUSmode = row.opusMode;
        state.OPUSqual = row.opusQual;
        EXPECT_EQ(formatCaption(state), QString::fromLatin1(row.caption));
        EXPECT_EQ(formatDiskPerMinute(state), QString::fromLatin1(row.estimate));
    }
    EXPECT_EQ(flacBitsEntries(), QStringList({"16 Bit", "24 Bit"}));
    EXPECT_EQ(flacLevelEntries(),
              QStringList({" Level 0 - Fastest", " Level 1", " Level 2", " Level 3", " Level 4",
                           " Level 5 - Normal", " Level 6", " Level 7", " Level 8 - Smallest"}));
    EXPECT_EQ(opusModeEntries(), QStringList({"By Bitrate", "By Quality"}));
    EXPECT_EQ(opusRateEntries().size(), 10);
    EXPECT_EQ(opusRateAt(indexOfOpusRate(32000)), 32000);
    EXPECT_EQ(opusRateEntries()[indexOfOpusRate(32000)], "   32 Kbps - Voice");
    // The fallback here is 64000, and flacLevelAt below falls back to 5, the entry marked Normal.
    // The default of a list is therefore not always its first row.
    EXPECT_EQ(opusRateAt(99), 64000);
    EXPECT_EQ(opusQualEntries().size(), 11);
    EXPECT_EQ(opusQualEntries()[indexOfOpusQual(10)], " Level 10 - Best");
    EXPECT_EQ(opusQualEntries()[indexOfOpusQual(0)], " Level   0 - Smallest");
    EXPECT_EQ(opusQualAt(indexOfOpusQual(3)), 3);
    EXPECT_EQ(flacLevelAt(indexOfFlacLevel(8)), 8);
    EXPECT_EQ(flacLevelAt(-1), 5);

    // The WAV fields hold other values than the FLAC ones, so a format that took its rate or
    // channels from them would fail.
    RecorderState state;
    state.RecMode = QStringLiteral("FLAC");
    state.WavRate = 8000;
    state.WavChan = 1;
    state.FLACrate = 22050;
    state.FLACchan = 2;
    state.FLACbits = 24;
    state.FLAClevel = 8;
    FileFormat format = fileFormatFor(state);
    EXPECT_EQ(format.rate, 22050);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.flacBits, 24);
    EXPECT_EQ(format.flacLevel, 8);
    state.RecMode = QStringLiteral("OPUS");
    state.OPUSchan = 1;
    // By bitrate, the chosen rate is for the whole file: mono still gets the full 128000.
    state.OPUSrate = 128000;
    format = fileFormatFor(state);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.opusBitrate, 128000);
    // By quality, the level sets a bitrate for each channel and OPUSrate, still 128000, is
    // ignored: level 8 is 64000 in mono and doubles to 128000 in stereo.
    state.OPUSmode = 1;
    state.OPUSqual = 8;
    EXPECT_EQ(fileFormatFor(state).opusBitrate, 64000);
    state.OPUSchan = 2;
    EXPECT_EQ(fileFormatFor(state).opusBitrate, 128000);
}

// Loading accepts a stored number if the setting offers it, and otherwise puts in that setting's
// default. This default can differ from the list's fallback: an unknown WavRate loads as 44100
// while the list would show 48000, and an unknown OGGqual loads as 400 while the list would show
// Level 10.
TEST(FormatSettings, StoredWavAndOggValuesMustBeWhatTheListsOffer) {
    struct Row {
        const char* key;
        const char* stored;
        int expected;
    };
    // Each setting has its own set of accepted values: 8000 is kept for FLACrate but replaced by
    // 64000 for OPUSrate. Text that is not a number is treated like an unlisted value.
    const Row rows[] = {
        {"WavRate", "22050", 22050},  {"WavRate", "8000", 8000},
        {"WavRate", "96000", 44100},  {"WavRate", "44101", 44100},
        {"WavRate", "fast", 44100},   {"WavBits", "8", 8},
        {"WavBits", "24", 16},        {"WavChan", "1", 1},
        {"WavChan", "6", 2},          {"OGGchan", "1", 1},
        {"OGGchan", "0", 2},          {"OGGqual", "0", 0},
        {"OGGqual", "1000", 1000},    {"OGGqual", "450", 400},
        {"OGGqual", "-100", 400},     {"OGGqual", "1100", 400},
        {"FLACrate", "8000", 8000},   {"FLACrate", "96000", 44100},
        {"FLACbits", "24", 24},       {"FLACbits", "8", 16},
        {"FLAClevel", "0", 0},        {"FLAClevel", "8", 8},
        {"FLAClevel", "9", 5},        {"FLAClevel", "-1", 5},
        {"FLACchan", "1", 1},         {"FLACchan", "3", 2},
        {"OPUSrate", "16000", 16000}, {"OPUSrate", "256000", 256000},
        {"OPUSrate", "64001", 64000}, {"OPUSrate", "8000", 64000},
        {"OPUSchan", "1", 1},         {"OPUSchan", "0", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.key << "=" << row.stored);
        // A new store and state for every row keep one row's value from reaching the next; the
        // store holds just the key under test.
        test::MemoryStore store;
        store.values.insert(QString::fromLatin1(row.key), QString::fromLatin1(row.stored));
        RecorderState state;
        loadSettings(state, store, {QStringLiteral("/home/u/"), QStringLiteral("12/13/2023")});
        // The value is read back by its key as text, so the check also covers the way from the
        // state field to its stored form.
        EXPECT_EQ(storedText(state, QString::fromLatin1(row.key)), QString::number(row.expected));
    }
}
