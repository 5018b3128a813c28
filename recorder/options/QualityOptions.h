#pragma once

#include "OptionsControls.h"
#include "ports/RecorderContext.h"

namespace sonvale {

// "Record To": the format (MP3, WAV or Ogg Vorbis; WMA only shows its panel), the MP3
// bitrate (constant or variable), each format's quality lists and the disk space a minute
// takes.
class QualityOptions {
public:
    QualityOptions(RecorderContext& context, OptionsControls& controls);

    // Fills the lists and selects what the settings hold.
    void load();
    // cmdRestoreDefaults: 80 kbps stereo; nothing else.
    void restoreDefaults();

    // Told when WMA is clicked; %1 the format that records.
    static const QString kNoWmaText;

private:
    // The option of the format that records, and its name.
    OptionsControl optionInForce() const;
    QString formatNameInForce() const;
    void connectFormatLists();
    void showPanel(OptionsControl panel);
    void showEstimate();
    void cmbUseVbrCbr_Click();
    void cmbOPUSmode_Click();

    RecorderContext& m_ctx;
    OptionsControls& m_controls;
};

} // namespace sonvale
