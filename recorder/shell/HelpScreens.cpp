#include "HelpScreens.h"

#include "ports/RecorderContext.h"
#include "ui/FormMain.h"
#include "ui/HelpDocument.h"
#include "ui/HelpWindow.h"

#include <QCoreApplication>

namespace sonvale {

HelpScreens::HelpScreens(RecorderContext& ctx, FormMain& window) : m_ctx(ctx), m_window(window) {}

HelpScreens::~HelpScreens() {
    unloadAll();
}

void HelpScreens::OpenHelpFile() {
    // The desktop's answer is not looked at: a missing document or viewer says nothing.
    m_ctx.platform.desktop.openFile(helpDocumentPath(QCoreApplication::applicationDirPath()));
}

void HelpScreens::ShowAbout() {
    if (!m_about) {
        m_about = new FormAbout; // deletes itself when closed
        opened(*m_about);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void HelpScreens::opened(HelpWindow& window) {
    // While a help window is open it floats above everything, the main window included.
    m_window.setTopMost(false);
    window.closed = [this] { SetTopMost(); };
}

void HelpScreens::SetTopMost() {
    if (m_window.windowState() & Qt::WindowMinimized)
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.setTopMost(m_ctx.state.RecOnTop == 1);
}

void HelpScreens::unloadAll() {
    delete m_about.data();
}

} // namespace sonvale
