#include "QualityOptions.h"

#include "text/FormatText.h"
#include "QualityTables.h"

namespace sonvale {

namespace {

const QString kRate = QStringLiteral("cmbMP3rate");
const QString kVbrRate = QStringLiteral("cmbMP3vbrRate");
const QString kChannels = QStringLiteral("cmbMP3chan");
const QString kVbrCbr = QStringLiteral("cmbUseVbrCbr");
const QStringList kPanels{QStringLiteral("picSetMP3"), QStringLiteral("picSetWMA"),
                          QStringLiteral("picSetOGG"), QStringLiteral("picSetWAV")};
const QStringList kStereoMono{QStringLiteral("Stereo"), QStringLiteral("Mono")};

QStringList levels(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromLatin1(text);
    return list;
}

} // namespace

QualityOptions::QualityOptions(RecorderContext& context, OptionsControls& controls)
    : m_ctx(context), m_controls(controls) {
    m_controls.on(QStringLiteral("optMP3"), [this] {
        m_ctx.state.RecMode = QStringLiteral("MP3");
        showPanel(QStringLiteral("picSetMP3"));
        showEstimate();
    });
    // No WMA writer: its panel is there to look at, and recordings stay in their format.
    m_controls.on(QStringLiteral("optWMA"), [this] { showPanel(QStringLiteral("picSetWMA")); });
    m_controls.on(QStringLiteral("optOGG"), [this] {
        m_ctx.state.RecMode = QStringLiteral("OGG");
        showPanel(QStringLiteral("picSetOGG"));
        showEstimate();
    });
    m_controls.on(QStringLiteral("optWAV"), [this] {
        m_ctx.state.RecMode = QStringLiteral("WAV");
        showPanel(QStringLiteral("picSetWAV"));
        showEstimate();
    });
    connectFormatLists();
    m_controls.on(kRate, [this] {
        const int index = m_controls.view().listIndex(kRate);
        const auto& rates = quality::mp3Rates();
        if (index >= 0 && index < static_cast<int>(rates.size()))
            m_ctx.state.MP3rate = rates[static_cast<std::size_t>(index)].bitsPerSecond;
        showEstimate();
    });
    m_controls.on(kVbrCbr, [this] { cmbUseVbrCbr_Click(); });
    m_controls.on(kVbrRate, [this] {
        if (const int index = m_controls.view().listIndex(kVbrRate); index >= 0)
            m_ctx.state.MP3vbrQual = index;
        showEstimate();
    });
    m_controls.on(kChannels, [this] {
        m_ctx.state.MP3chan = m_controls.view().listIndex(kChannels) == 1 ? 1 : 2;
        showEstimate();
    });
}

void QualityOptions::connectFormatLists() {
    const auto list = [this](const char* name, int RecorderState::*setting, int (*valueAt)(int)) {
        const QString control = QString::fromLatin1(name);
        m_controls.on(control, [this, control, setting, valueAt] {
            m_ctx.state.*setting = valueAt(m_controls.view().listIndex(control));
            showEstimate();
        });
    };
    list("cmbWavRate", &RecorderState::WavRate, wavRateAt);
    list("cmbWavChan", &RecorderState::WavChan, wavChanAt);
    list("cmbWavBits", &RecorderState::WavBits, wavBitsAt);
    list("cmbOGGqual", &RecorderState::OGGqual, oggQualAt);
    list("cmbOGGchan", &RecorderState::OGGchan, oggChanAt);
}

void QualityOptions::showPanel(const QString& panel) {
    for (const QString& each : kPanels)
        m_controls.view().setVisible(each, each == panel);
}

void QualityOptions::showEstimate() {
    quality::UpdateDiskPerMinute(m_ctx.state);
    m_controls.view().setText(QStringLiteral("lblRecDiskSpace"), m_ctx.state.DiskPerMinuteText);
}

void QualityOptions::cmbUseVbrCbr_Click() {
    OptionsView& view = m_controls.view();
    const bool variable = view.listIndex(kVbrCbr) == 1;
    m_ctx.state.MP3useVbr = variable;
    view.setText(QStringLiteral("Label22"), variable
                                                ? QStringLiteral("Variable Bitrate - Quality")
                                                : QStringLiteral("Constant Bitrate - Quality"));
    view.setVisible(kRate, !variable);
    view.setVisible(kVbrRate, variable);
    showEstimate();
}

void QualityOptions::load() {
    RecorderState& s = m_ctx.state;
    OptionsView& view = m_controls.view();
    // The stored format's option; anything but WAV and OGG records MP3.
    const QString format = s.RecMode == QLatin1String("WAV")   ? QStringLiteral("optWAV")
                           : s.RecMode == QLatin1String("OGG") ? QStringLiteral("optOGG")
                                                               : QStringLiteral("optMP3");
    m_controls.setOption(format, true);
    // The lists take what the settings hold: read before the first selection stores back.
    const bool useVbr = s.MP3useVbr;
    const int vbrQuality = s.MP3vbrQual;
    view.fillList(kRate, quality::mp3RateTexts());
    m_controls.select(kRate, quality::mp3RateIndex(s.MP3rate).value_or(-1));
    view.fillList(kChannels, kStereoMono);
    m_controls.select(kChannels, s.MP3chan == 2 ? 0 : s.MP3chan == 1 ? 1 : -1);
    view.fillList(kVbrCbr,
                  {QStringLiteral("Constant Rate CBR"), QStringLiteral("Variable Rate VBR")});
    view.fillList(kVbrRate, quality::vbrTexts());
    m_controls.select(kVbrRate,
                      vbrQuality >= 0 && vbrQuality <= 9 ? vbrQuality : quality::kVbrDefaultIndex);
    m_controls.select(kVbrCbr, useVbr ? 1 : 0);

    // The WAV and Ogg Vorbis lists show what the settings hold.
    const int oggQual = s.OGGqual, oggChan = s.OGGchan;
    const int wavRate = s.WavRate, wavChan = s.WavChan, wavBits = s.WavBits;
    const auto fill = [&](const char* name, const QStringList& entries, int index) {
        view.fillList(QString::fromLatin1(name), entries);
        m_controls.select(QString::fromLatin1(name), index);
    };
    fill("cmbOGGqual", oggQualEntries(), indexOfOggQual(oggQual));
    fill("cmbOGGchan", oggChanEntries(), indexOfOggChan(oggChan));
    fill("cmbWavRate", wavRateEntries(), indexOfWavRate(wavRate));
    fill("cmbWavChan", wavChanEntries(), indexOfWavChan(wavChan));
    fill("cmbWavBits", wavBitsEntries(), indexOfWavBits(wavBits));
    view.fillList(QStringLiteral("cmbWMAprofile"),
                  levels({" 192 KBPS - 48 kHz - St - CBR", " 160 KBPS - 44 kHz - St - CBR",
                          " 128 KBPS - 44 kHz - St - CBR", "  96 KBPS - 44 kHz - St - CBR",
                          "  64 KBPS - 44 kHz - St - CBR", "  48 KBPS - 44 kHz - St - CBR",
                          "  32 KBPS - 44 kHz - Mo - CBR", " Quality 90 - 44 kHz - St - VBR",
                          " Quality 75 - 44 kHz - St - VBR", " Quality 50 - 44 kHz - St - VBR"}));
    view.setListIndex(QStringLiteral("cmbWMAprofile"), 2);
}

void QualityOptions::restoreDefaults() {
    m_controls.select(kRate, *quality::mp3RateIndex(80000));
    m_controls.select(kChannels, 0);
}

} // namespace sonvale
