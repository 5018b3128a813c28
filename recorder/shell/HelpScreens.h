#pragma once

#include <functional>

#include "ui/FormRecScrnShot.h"
#include "ui/HelpWindow.h"

#include <QPointer>

namespace sonvale {

struct RecorderContext;
class FormMain;

// The help entry points of the main window: the help document, the About window, and the
// always-on-top place the main window hands to them while they are open.
class HelpScreens {
public:
    // The options dialog comes into being after the main window; it is asked for when needed.
    HelpScreens(RecorderContext& ctx, FormMain& window, std::function<QWidget&()> optionsDialog);
    ~HelpScreens();

    // Asks the desktop to open the help document found from the program's folder.
    void OpenHelpFile();
    // Shows the About window, or brings the open one forward.
    void ShowAbout();
    // Shows the Getting-started window, or brings the open one forward.
    void ShowGettingStarted();
    // The Options button: the dialog, and until the user declines, a tip and the
    // Getting-started window.
    void cmdOptions_Click();
    // The main window in its normal state, topmost exactly when RecOnTop is 1.
    void SetTopMost();
    // Closes every help window without handing anything back (the program is ending).
    void unloadAll();

    FormAbout* about() const { return m_about; }
    FormRecScrnShot* gettingStarted() const { return m_gettingStarted; }

private:
    void opened(HelpWindow& window);

    RecorderContext& m_ctx;
    FormMain& m_window;
    std::function<QWidget&()> m_optionsDialog;
    QPointer<FormAbout> m_about;
    QPointer<FormRecScrnShot> m_gettingStarted;
};

} // namespace sonvale
