#pragma once

#include "OptionsControls.h"
#include "ports/RecorderContext.h"

namespace sonvale {

// Manual recording length, automatic split and sound activation.
class LengthOptions {
public:
    static constexpr int kUnlimitedSeconds = 77223853;

    LengthOptions(RecorderContext& context, OptionsControls& controls);

    // The three length lists, then Unlimited or Specify.
    void loadManualLength();
    // Split, custom sizes, silence handling and the three sound-activation sliders.
    void loadSplitAndActivation();

    // A key typed into txtCustMin or txtCustMB (its character code) and its release: any
    // key but a digit empties the box.
    void custKeyPress(OptionsControl box, int code);
    void custKeyUp(OptionsControl box);

private:
    void recomputeLength();
    void chooseUnlimited();
    void chooseSpecify();
    void storeCustom(OptionsControl box, int RecorderState::*setting);
    void restoreActivationDefaults();

    RecorderContext& m_ctx;
    OptionsControls& m_controls;
    bool m_custKeyRejected = false;
};

} // namespace sonvale
