/*
 * Holds the MP3 bitrate and quality tables and derives from them the list texts, the disk space
 * per minute and the settings caption. diskPerMinute() and settingsCaption() work alike: they
 * first ask the text helpers, which answer for WAV and Ogg Vorbis, then handle MP3, and return
 * nullopt for other modes. The two Update functions write only when a text came back. Table order
 * matters, since list positions are turned into settings and back.
 */
#include "QualityTables.h"

#include "text/FormatText.h"

#include <QLocale>

#include <array>

namespace sonvale::quality {

namespace {

// Estimates measured on real recordings of a minute; the higher rates, which came later,
// are the bytes a minute takes at that rate, in KB.
struct RateEstimate {
    int bitsPerSecond;
    // 0 means that no measured size exists, and diskPerMinute() computes one instead.
    int kilobytes;
};
constexpr std::array kCbrEstimates{
    RateEstimate{320000, 0},  RateEstimate{256000, 0},  RateEstimate{224000, 0},
    RateEstimate{192000, 0},  RateEstimate{160000, 0},  RateEstimate{128000, 0},
    RateEstimate{112000, 0},  RateEstimate{96000, 0},   RateEstimate{80000, 584},
    RateEstimate{64000, 468}, RateEstimate{56000, 408}, RateEstimate{48000, 338},
    RateEstimate{40000, 292}, RateEstimate{32000, 238}, RateEstimate{24000, 172},
    RateEstimate{16000, 116}, RateEstimate{8000, 53},
};

// Seconds, then bits to bytes, then bytes to KB, rounded down: 320000 gives 19,200,000 bits,
// 2,400,000 bytes and 2343 KB. The 64-bit product cannot overflow for any int rate.
int computedKilobytes(int bitsPerSecond) {
    return static_cast<int>(static_cast<qint64>(bitsPerSecond) * 60 / 8 / 1024);
}

struct VbrRow {
    // The list text with its leading space; captionName is the same name without it, for use
    // inside the caption.
    const char* entry;
    const char* captionName;
    int monoKilobytes;
    int stereoKilobytes;
};
// Row i belongs to MP3vbrQual i, so reordering the rows changes what stored settings mean.
// kVbrDefaultIndex points into this table, and QualityOptions::load() accepts 0 to 9, so both must
// follow a change in the rows.
constexpr std::array kVbrRows{
    VbrRow{" VBR - Extreme", "VBR - Extreme", 965, 1274},
    VbrRow{" VBR - Very Tirel+", "VBR - Very Tirel+", 965, 1192},
    VbrRow{" VBR - Very Tirel", "VBR - Very Tirel", 960, 1180},
    VbrRow{" VBR - Tirel (CD)", "VBR - Tirel (CD)", 958, 1116},
    VbrRow{" VBR - Very Good", "VBR - Very Good", 958, 1092},
    VbrRow{" VBR - Good", "VBR - Good", 956, 1086},
    VbrRow{" VBR - Fair", "VBR - Fair", 953, 1040},
    VbrRow{" VBR - Fair-", "VBR - Fair-", 946, 1038},
    VbrRow{" VBR - Low", "VBR - Low", 944, 1030},
    VbrRow{" VBR - Lowest", "VBR - Lowest", 938, 1022},
};

// 1274 reads "1,274  KB (estimated)".
QString estimateText(int kilobytes) {
    // Grouped the English way whatever the desktop's language: the texts are fixed.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(kilobytes) +
           QStringLiteral("  KB (estimated)");
}

bool isMp3(const RecorderState& s) {
    return s.RecMode == QLatin1String("MP3");
}

// Any channel count but 2 reads as mono, the same test by which diskPerMinute() picks the column
// of a VBR row.
QString channelWord(const RecorderState& s) {
    return s.MP3chan == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono");
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference. A
// rate added here also needs a row in kCbrEstimates, or it will have no estimate.
const std::vector<RateEntry>& mp3Rates() {
    static const std::vector<RateEntry> rates{
        {" 320   Extreme", 320000}, {" 256   Studio", 256000}, {" 224   Very High", 224000},
        {" 192   CD", 192000},      {" 160   High", 160000},   {" 128   Near CD", 128000},
        {" 112", 112000},           {"   96   Fair", 96000},   {"   80", 80000},
        {"   64", 64000},           {"   56   Voice", 56000},  {"   48", 48000},
        {"   40", 40000},           {"   32", 32000},          {"   24", 24000},
        {"   16   Phone", 16000},   {"     8   Low", 8000},
    };
    return rates;
}

QStringList mp3RateTexts() {
    QStringList texts;
    for (const RateEntry& rate : mp3Rates())
        texts << QString::fromLatin1(rate.text);
    return texts;
}

// Matches exactly and does not round to a neighbour: 80000 gives 8, 81000 gives nullopt.
std::optional<int> mp3RateIndex(int bitsPerSecond) {
    const auto& rates = mp3Rates();
    for (int i = 0; i < static_cast<int>(rates.size()); ++i)
        if (rates[i].bitsPerSecond == bitsPerSecond)
            return i;
    return std::nullopt;
}

QStringList vbrTexts() {
    QStringList texts;
    for (const VbrRow& row : kVbrRows)
        texts << QString::fromLatin1(row.entry);
    return texts;
}

std::optional<QString> diskPerMinute(const RecorderState& s) {
    // An empty text means the helper does not cover this recording mode, and the MP3 tables get
    // their turn.
    if (const QString other = formatDiskPerMinute(s); !other.isEmpty())
        return other; // WAV and Ogg Vorbis
    if (!isMp3(s))
        return std::nullopt;
    if (s.MP3useVbr) {
        // The quality is used as an array index below, so it is checked first.
        if (s.MP3vbrQual < 0 || s.MP3vbrQual >= static_cast<int>(kVbrRows.size()))
            return std::nullopt;
        const VbrRow& row = kVbrRows[static_cast<std::size_t>(s.MP3vbrQual)];
        return estimateText(s.MP3chan == 2 ? row.stereoKilobytes : row.monoKilobytes);
    }
    // The channel count plays no part at a constant rate. 80000 finds the measured 584; 128000 has
    // a 0 and is computed as 937.
    for (const RateEstimate& rate : kCbrEstimates)
        if (rate.bitsPerSecond == s.MP3rate)
            return estimateText(rate.kilobytes > 0 ? rate.kilobytes
                                                   : computedKilobytes(rate.bitsPerSecond));
    return std::nullopt;
}

std::optional<QString> settingsCaption(const RecorderState& s) {
    if (const QString other = formatCaption(s); !other.isEmpty())
        return other; // WAV and Ogg Vorbis
    if (!isMp3(s))
        return std::nullopt;
    // Division by 1000.0 keeps a fraction, so 22500 would read 22.5. The rate need not be in the
    // list to get a caption.
    if (!s.MP3useVbr)
        return s.RecMode + QStringLiteral(" - CBR - ") + QString::number(s.MP3rate / 1000.0) +
               QStringLiteral(" Kbps - ") + channelWord(s);
    QString name;
    if (s.MP3vbrQual >= 0 && s.MP3vbrQual < static_cast<int>(kVbrRows.size()))
        name = QString::fromLatin1(kVbrRows[static_cast<std::size_t>(s.MP3vbrQual)].captionName);
    return s.RecMode + QStringLiteral(" - ") + name + QStringLiteral(" - ") + channelWord(s);
}

void UpdateDiskPerMinute(RecorderState& state) {
    if (const auto text = diskPerMinute(state))
        state.DiskPerMinuteText = *text;
}

void UpdateSettingsCaption(RecorderState& state, MainView& mainWindow) {
    // This refreshes only the text in the state; the dialog's own label is set by
    // QualityOptions::showEstimate().
    UpdateDiskPerMinute(state);
    if (const auto caption = settingsCaption(state))
        mainWindow.setText(MainControl::lblSettings, *caption);
}

} // namespace sonvale::quality
