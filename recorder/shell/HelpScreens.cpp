/*
 * Opens the help document and keeps at most one About and one Getting-started window, each built
 * on first request and brought forward after that. A new window passes through opened(), which
 * takes the main window off the top and leaves a callback that restores its place on closing. The
 * QPointers turn null once a window has deleted itself, so the next request builds a fresh one.
 */
#include "HelpScreens.h"

#include "ports/RecorderContext.h"
#include "ui/FormMain.h"
#include "ui/HelpDocument.h"
#include "ui/HelpWindow.h"

#include "ui/Guarded.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>

namespace sonvale {

HelpScreens::HelpScreens(RecorderContext& ctx, FormMain& window,
                         std::function<QWidget&()> optionsDialog)
    : m_ctx(ctx), m_window(window), m_optionsDialog(std::move(optionsDialog)) {}

// RecorderApp has already destroyed the main window when this runs, so nothing on this path may
// touch m_window.
HelpScreens::~HelpScreens() {
    unloadAll();
}

void HelpScreens::OpenHelpFile() {
    const QString document = helpDocumentPath(QCoreApplication::applicationDirPath());
    if (m_ctx.platform.desktop.openFile(document))
        return;
    // Said where the user looks, with the place of the document, rather than only on a
    // terminal nobody reads.
    const QString shown = QDir::toNativeSeparators(document);
    m_ctx.platform.messages.show(
        QStringLiteral("Help"),
        m_ctx.platform.disk.exists(document)
            ? QStringLiteral("The help could not be opened: this desktop has no program set up "
                             "for HTML documents.\n\nOpen this file in a web browser:\n") +
                  shown
            : QStringLiteral("The help document was not found. It belongs here:\n") + shown,
        MessageIcon::None);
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

void HelpScreens::ShowGettingStarted() {
    if (!m_gettingStarted) {
        // Its pictures show the options dialog as it looks now.
        m_gettingStarted = new FormRecScrnShot(m_optionsDialog()); // deletes itself
        opened(*m_gettingStarted);
        QCheckBox& dontShow = m_gettingStarted->dontShowAgain();
        // clicked fires for the user's own clicks and not for setChecked(), so setting the box
        // from code leaves the stored choice alone.
        QObject::connect(&dontShow, &QCheckBox::clicked, &dontShow,
                         guarded("chkShRecScrnShot Click", [this](bool checked) {
                             m_ctx.state.ShRecScrnShot = checked ? 1 : 0;
                         }));
    }
    m_gettingStarted->show();
    m_gettingStarted->raise();
    m_gettingStarted->activateWindow();
}

void HelpScreens::cmdOptions_Click() {
    QWidget& dialog = m_optionsDialog();
    dialog.show();
    // show() alone would leave a minimised dialog minimised.
    dialog.setWindowState(Qt::WindowNoState);
    // Nonzero means the user ticked the box against showing it again; 0 brings both the tip and
    // the window.
    if (m_ctx.state.ShRecScrnShot)
        return;
    m_ctx.platform.messages.show(
        QStringLiteral("Tip..."),
        QStringLiteral("Recordings are saved to ''%1'' by default but you can change to any "
                       "location in the lower left corner of Options.")
            .arg(QDir::toNativeSeparators(m_ctx.state.SystemDriveRoot +
                                          QStringLiteral("My Recordings"))),
        MessageIcon::None);
    ShowGettingStarted();
}

void HelpScreens::opened(HelpWindow& window) {
    // While a help window is open it floats above everything, the main window included.
    m_window.setTopMost(false);
    // RecOnTop is read when the window closes, so a change made meanwhile counts.
    window.closed = [this] { SetTopMost(); };
}

void HelpScreens::SetTopMost() {
    // Clears just the minimised bit: a window both minimised and maximised comes back maximised.
    if (m_window.windowState() & Qt::WindowMinimized)
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.setTopMost(m_ctx.state.RecOnTop == 1);
}

// Repeated calls are harmless, since deleting a window nulls its QPointer and deleting null does
// nothing.
void HelpScreens::unloadAll() {
    delete m_about.data();
    delete m_gettingStarted.data();
}

} // namespace sonvale
