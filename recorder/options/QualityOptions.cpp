/*
 * Connects the format and quality controls of the options dialog to the recorder's state. The
 * constructor registers one action per control; an action copies the choice into the state, and
 * those that affect a recording then recompute the disk space label. load() works the other way:
 * it fills the lists and selects what the state holds, going through the same actions, so a
 * selection made there can write back to the state. The format in force is kept only as RecMode,
 * and the option button, the panel and the name told to the user are derived from it.
 */
#include "QualityOptions.h"

#include "QualityTables.h"
#include "recording/RecordFormat.h"
#include "text/FormatText.h"

namespace sonvale {

namespace {

constexpr auto kRate = OptionsControl::cmbMP3rate;
constexpr auto kVbrRate = OptionsControl::cmbMP3vbrRate;
constexpr auto kChannels = OptionsControl::cmbMP3chan;
constexpr auto kVbrCbr = OptionsControl::cmbUseVbrCbr;
// showPanel walks this list, so a panel left out of it would never be shown or hidden there.
constexpr OptionsControl kPanels[]{OptionsControl::picSetMP3,  OptionsControl::picSetWMA,
                                   OptionsControl::picSetOGG,  OptionsControl::picSetWAV,
                                   OptionsControl::picSetFLAC, OptionsControl::picSetOPUS};
// The order counts: the channel action and load() both take index 1 as mono and index 0 as stereo.
const QStringList kStereoMono{QStringLiteral("Stereo"), QStringLiteral("Mono")};

// The texts are read as Latin-1, one byte to a character, so entries must stay within that set.
QStringList levels(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromLatin1(text);
    return list;
}

} // namespace

const QString QualityOptions::kNoWmaText =
    QStringLiteral("WMA files are not written on Linux: recordings stay %1.\n"
                   "The WMA panel is shown for reference only.");

// Only registers actions; none of them runs here, since they use the view, which is attached
// later. They capture this, so the object must stay where it was built for as long as the controls
// can run them.
QualityOptions::QualityOptions(RecorderContext& context, OptionsControls& controls)
    : m_ctx(context), m_controls(controls) {
    // The format actions share one order: RecMode is set first, because the estimate is computed
    // from the state and would otherwise describe the previous format.
    m_controls.on(OptionsControl::optMP3, [this] {
        m_ctx.state.RecMode = QStringLiteral("MP3");
        showPanel(OptionsControl::picSetMP3);
        showEstimate();
    });
    // No WMA writer: its panel is there to look at, but the choice stays with the format in
    // force, which the option list goes on showing, and the user is told why.
    m_controls.on(OptionsControl::optWMA, [this] {
        showPanel(OptionsControl::picSetWMA);
        // Both buttons are set through the view and not through setOption(), which would run the
        // action of the format in force and replace the WMA panel just shown. RecMode is
        // untouched, so with Ogg Vorbis in force the message says that recordings stay Ogg Vorbis.
        m_controls.view().setChecked(OptionsControl::optWMA, false);
        m_controls.view().setChecked(optionInForce(), true);
        m_ctx.platform.messages.show(QStringLiteral("WMA"), kNoWmaText.arg(formatNameInForce()),
                                     MessageIcon::None);
    });
    // Its list likewise: a profile chosen there changes no recording.
    m_controls.on(OptionsControl::cmbWMAprofile, [] {});
    m_controls.on(OptionsControl::optOGG, [this] {
        m_ctx.state.RecMode = QStringLiteral("OGG");
        showPanel(OptionsControl::picSetOGG);
        showEstimate();
    });
    m_controls.on(OptionsControl::optWAV, [this] {
        m_ctx.state.RecMode = QStringLiteral("WAV");
        showPanel(OptionsControl::picSetWAV);
        showEstimate();
    });
    m_controls.on(OptionsControl::optFLAC, [this] {
        m_ctx.state.RecMode = QStringLiteral("FLAC");
        showPanel(OptionsControl::picSetFLAC);
        showEstimate();
    });
    m_controls.on(OptionsControl::optOPUS, [this] {
        m_ctx.state.RecMode = QStringLiteral("OPUS");
        showPanel(OptionsControl::picSetOPUS);
        showEstimate();
    });
    m_controls.on(OptionsControl::cmbOPUSmode, [this] { cmbOPUSmode_Click(); });
    connectFormatLists();
    m_controls.on(kRate, [this] {
        const int index = m_controls.view().listIndex(kRate);
        const auto& rates = quality::mp3Rates();
        // With nothing selected the index is -1 and the stored bitrate stays as it was. load()
        // relies on this when the settings hold a rate the list does not offer.
        if (index >= 0 && index < static_cast<int>(rates.size()))
            m_ctx.state.MP3rate = rates[static_cast<std::size_t>(index)].bitsPerSecond;
        showEstimate();
    });
    m_controls.on(kVbrCbr, [this] { cmbUseVbrCbr_Click(); });
    m_controls.on(kVbrRate, [this] {
        // The list position is itself the stored quality, so only a real selection may be stored;
        // -1 leaves the old value.
        if (const int index = m_controls.view().listIndex(kVbrRate); index >= 0)
            m_ctx.state.MP3vbrQual = index;
        showEstimate();
    });
    m_controls.on(kChannels, [this] {
        // Stores the number of channels, not the index: index 1 gives 1, and anything else, no
        // selection included, gives 2.
        m_ctx.state.MP3chan = m_controls.view().listIndex(kChannels) == 1 ? 1 : 2;
        showEstimate();
    });
}

// Registers the lists whose action does nothing more than store a value and refresh the estimate.
// Each is described by its control, the state field it sets and the function that turns a list
// index into the stored value. That function must be the inverse of the indexOf function load()
// uses for the same list.
void QualityOptions::connectFormatLists() {
    const auto list = [this](OptionsControl name, int RecorderState::*setting,
                             int (*valueAt)(int)) {
        const OptionsControl control = name;
        // The captures are copies because the action runs after this function has returned and its
        // parameters are gone.
        m_controls.on(control, [this, control, setting, valueAt] {
            m_ctx.state.*setting = valueAt(m_controls.view().listIndex(control));
            showEstimate();
        });
    };
    list(OptionsControl::cmbWavRate, &RecorderState::WavRate, wavRateAt);
    list(OptionsControl::cmbWavChan, &RecorderState::WavChan, wavChanAt);
    list(OptionsControl::cmbWavBits, &RecorderState::WavBits, wavBitsAt);
    list(OptionsControl::cmbOGGqual, &RecorderState::OGGqual, oggQualAt);
    list(OptionsControl::cmbOGGchan, &RecorderState::OGGchan, oggChanAt);
    // FLAC uses the WAV tables for rate and channels, and Opus the one for channels, so a change
    // to those tables reaches these formats too.
    list(OptionsControl::cmbFLACrate, &RecorderState::FLACrate, wavRateAt);
    list(OptionsControl::cmbFLACchan, &RecorderState::FLACchan, wavChanAt);
    list(OptionsControl::cmbFLACbits, &RecorderState::FLACbits, flacBitsAt);
    list(OptionsControl::cmbFLAClevel, &RecorderState::FLAClevel, flacLevelAt);
    list(OptionsControl::cmbOPUSrate, &RecorderState::OPUSrate, opusRateAt);
    list(OptionsControl::cmbOPUSqual, &RecorderState::OPUSqual, opusQualAt);
    list(OptionsControl::cmbOPUSchan, &RecorderState::OPUSchan, wavChanAt);
}

// Sets the visibility of every panel in the list, so exactly one is left showing whichever was
// visible before.
void QualityOptions::showPanel(OptionsControl panel) {
    for (const OptionsControl each : kPanels)
        m_controls.view().setVisible(each, each == panel);
}

// Takes its figures from the state alone, so a caller must store its own change first.
void QualityOptions::showEstimate() {
    quality::UpdateDiskPerMinute(m_ctx.state);
    m_controls.view().setText(OptionsControl::lblRecDiskSpace, m_ctx.state.DiskPerMinuteText);
}

// Index 1 means variable; index 0 or no selection means constant. The two rate lists swap
// visibility and only the mode is stored, so the bitrate and the quality each survive a switch to
// the other mode and back.
void QualityOptions::cmbUseVbrCbr_Click() {
    OptionsView& view = m_controls.view();
    const bool variable = view.listIndex(kVbrCbr) == 1;
    m_ctx.state.MP3useVbr = variable;
    view.setText(OptionsControl::Label22, variable ? QStringLiteral("Variable Bitrate - Quality")
                                                   : QStringLiteral("Constant Bitrate - Quality"));
    view.setVisible(kRate, !variable);
    view.setVisible(kVbrRate, variable);
    showEstimate();
}

// Index 1 chooses by quality, anything else by bitrate; the list that does not apply is hidden but
// its setting is kept.
void QualityOptions::cmbOPUSmode_Click() {
    OptionsView& view = m_controls.view();
    const bool byQuality = view.listIndex(OptionsControl::cmbOPUSmode) == 1;
    m_ctx.state.OPUSmode = byQuality ? 1 : 0;
    view.setVisible(OptionsControl::cmbOPUSrate, !byQuality);
    view.setVisible(OptionsControl::cmbOPUSqual, byQuality);
    showEstimate();
}

// The inverse of the format actions: from RecMode back to the button that sets it. MP3 is also the
// answer for a file kind the switch does not name.
OptionsControl QualityOptions::optionInForce() const {
    switch (fileKindFor(m_ctx.state.RecMode)) {
    case FileKind::kWav:
        return OptionsControl::optWAV;
    case FileKind::kOgg:
        return OptionsControl::optOGG;
    case FileKind::kFlac:
        return OptionsControl::optFLAC;
    case FileKind::kOpus:
        return OptionsControl::optOPUS;
    case FileKind::kMp3:
        break;
    }
    return OptionsControl::optMP3;
}

QString QualityOptions::formatNameInForce() const {
    switch (fileKindFor(m_ctx.state.RecMode)) {
    case FileKind::kWav:
        return QStringLiteral("WAV");
    case FileKind::kOgg:
        return QStringLiteral("Ogg Vorbis");
    case FileKind::kFlac:
        return QStringLiteral("FLAC");
    case FileKind::kOpus:
        return QStringLiteral("Opus");
    case FileKind::kMp3:
        break;
    }
    return QStringLiteral("MP3");
}

// Needs an attached view, which it uses directly as well as through the controls.
void QualityOptions::load() {
    RecorderState& s = m_ctx.state;
    OptionsView& view = m_controls.view();
    // If the button is not yet chosen, its action runs: it writes RecMode again, shows the panel
    // and refreshes the estimate.
    m_controls.setOption(optionInForce(), true);
    // The lists take what the settings hold: read before the first selection stores back.
    const bool useVbr = s.MP3useVbr;
    const int vbrQuality = s.MP3vbrQual;
    view.fillList(kRate, quality::mp3RateTexts());
    m_controls.select(kRate, quality::mp3RateIndex(s.MP3rate).value_or(-1));
    view.fillList(kChannels, kStereoMono);
    // A stored value other than 1 or 2 selects nothing.
    m_controls.select(kChannels, s.MP3chan == 2 ? 0 : s.MP3chan == 1 ? 1 : -1);
    view.fillList(kVbrCbr,
                  {QStringLiteral("Constant Rate CBR"), QStringLiteral("Variable Rate VBR")});
    view.fillList(kVbrRate, quality::vbrTexts());
    // The valid qualities are 0 to 9. A stored 12, for example, selects index 3, and if that
    // changes the selection the action stores 3 in place of 12.
    m_controls.select(kVbrRate,
                      vbrQuality >= 0 && vbrQuality <= 9 ? vbrQuality : quality::kVbrDefaultIndex);
    // Selected after both rate lists are filled, as its action decides which of the two is
    // visible.
    m_controls.select(kVbrCbr, useVbr ? 1 : 0);

    // The other formats' lists show what the settings hold.
    const int oggQual = s.OGGqual, oggChan = s.OGGchan;
    const int wavRate = s.WavRate, wavChan = s.WavChan, wavBits = s.WavBits;
    const int flacRate = s.FLACrate, flacChan = s.FLACchan, flacBits = s.FLACbits;
    const int flacLevel = s.FLAClevel;
    const int opusRate = s.OPUSrate, opusChan = s.OPUSchan;
    const int opusMode = s.OPUSmode, opusQual = s.OPUSqual;
    // The entries must be in the list before the selection: an index past the end selects nothing.
    const auto fill = [&](OptionsControl name, const QStringList& entries, int index) {
        view.fillList(name, entries);
        m_controls.select(name, index);
    };
    fill(OptionsControl::cmbOGGqual, oggQualEntries(), indexOfOggQual(oggQual));
    fill(OptionsControl::cmbOGGchan, oggChanEntries(), indexOfOggChan(oggChan));
    fill(OptionsControl::cmbWavRate, wavRateEntries(), indexOfWavRate(wavRate));
    fill(OptionsControl::cmbWavChan, wavChanEntries(), indexOfWavChan(wavChan));
    fill(OptionsControl::cmbWavBits, wavBitsEntries(), indexOfWavBits(wavBits));
    fill(OptionsControl::cmbFLACrate, wavRateEntries(), indexOfWavRate(flacRate));
    fill(OptionsControl::cmbFLACchan, wavChanEntries(), indexOfWavChan(flacChan));
    fill(OptionsControl::cmbFLACbits, flacBitsEntries(), indexOfFlacBits(flacBits));
    fill(OptionsControl::cmbFLAClevel, flacLevelEntries(), indexOfFlacLevel(flacLevel));
    fill(OptionsControl::cmbOPUSrate, opusRateEntries(), indexOfOpusRate(opusRate));
    fill(OptionsControl::cmbOPUSqual, opusQualEntries(), indexOfOpusQual(opusQual));
    fill(OptionsControl::cmbOPUSchan, wavChanEntries(), indexOfWavChan(opusChan));
    // Last, so it shows the list of the mode in force.
    fill(OptionsControl::cmbOPUSmode, opusModeEntries(), opusMode == 1 ? 1 : 0);
    view.fillList(OptionsControl::cmbWMAprofile,
                  levels({" 192 KBPS - 48 kHz - St - CBR", " 160 KBPS - 44 kHz - St - CBR",
                          " 128 KBPS - 44 kHz - St - CBR", "  96 KBPS - 44 kHz - St - CBR",
                          "  64 KBPS - 44 kHz - St - CBR", "  48 KBPS - 44 kHz - St - CBR",
                          "  32 KBPS - 44 kHz - Mo - CBR", " Quality 90 - 44 kHz - St - VBR",
                          " Quality 75 - 44 kHz - St - VBR", " Quality 50 - 44 kHz - St - VBR"}));
    // Index 2 is the 128 KBPS stereo entry. It is set through the view, since the choice has no
    // effect on the state.
    view.setListIndex(OptionsControl::cmbWMAprofile, 2);
}

void QualityOptions::restoreDefaults() {
    // The index is dereferenced without a fallback, so the bitrate table has to keep an entry of
    // exactly 80000. Both selections go through the controls, so the state and the estimate follow
    // when a value changes; the format and the constant or variable mode stay as chosen.
    m_controls.select(kRate, *quality::mp3RateIndex(80000));
    m_controls.select(kChannels, 0);
}

} // namespace sonvale
