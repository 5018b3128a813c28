#include "QualityOptions.h"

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
    m_controls.on(QStringLiteral("optWMA"), [this] { showPanel(QStringLiteral("picSetWMA")); });
    m_controls.on(QStringLiteral("optOGG"), [this] { showPanel(QStringLiteral("picSetOGG")); });
    m_controls.on(QStringLiteral("optWAV"), [this] { showPanel(QStringLiteral("picSetWAV")); });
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
    m_controls.setOption(QStringLiteral("optMP3"), true);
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

    view.fillList(QStringLiteral("cmbOGGqual"),
                  levels({" Level 10 - Tirel", " Level   9", " Level   8", " Level   7",
                          " Level   6", " Level   5", " Level   4", " Level   3", " Level   2",
                          " Level   1", " Level   0 - Lo-Q"}));
    view.setListIndex(QStringLiteral("cmbOGGqual"), 0);
    view.fillList(QStringLiteral("cmbOGGchan"), kStereoMono);
    view.setListIndex(QStringLiteral("cmbOGGchan"), 0);
    view.fillList(QStringLiteral("cmbWavRate"),
                  levels({" 48000 Pro (Studio)", " 44100 High (CD)", " 22050 Medium", " 11025 Fair",
                          "   8000 Low"}));
    view.setListIndex(QStringLiteral("cmbWavRate"), 0);
    view.fillList(QStringLiteral("cmbWavChan"), kStereoMono);
    view.setListIndex(QStringLiteral("cmbWavChan"), 0);
    view.fillList(QStringLiteral("cmbWavBits"), levels({"16 Bit", "  8 Bit"}));
    view.setListIndex(QStringLiteral("cmbWavBits"), 0);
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
