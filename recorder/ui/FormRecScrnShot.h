#pragma once

#include "HelpWindow.h"

class QCheckBox;

namespace sonvale {

// The Getting-started window: three steps to a good recording level, each beside a picture
// of the options dialog.
class FormRecScrnShot final : public HelpWindow {
    Q_OBJECT
public:
    // The pictures are cut from a picture of the options dialog, each where its step's
    // controls lie.
    explicit FormRecScrnShot(QWidget& optionsDialog, QWidget* parent = nullptr);

    QCheckBox& dontShowAgain() { return *m_dontShowAgain; }

private:
    QCheckBox* m_dontShowAgain = nullptr;
};

} // namespace sonvale
