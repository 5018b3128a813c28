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

    // txtCustMin or txtCustMB left (the focus went elsewhere): a box emptied while typing
    // shows the number in force again.
    void custBoxLeft(OptionsControl box);

private:
    void recomputeLength();
    void chooseUnlimited();
    void chooseSpecify();
    void storeCustom(OptionsControl box, int RecorderState::*setting);
    void restoreActivationDefaults();

    RecorderContext& m_ctx;
    OptionsControls& m_controls;
};

} // namespace sonvale
