#include "NamingOptions.h"

#include "ports/MainView.h"
#include "text/TextForms.h"

namespace sonvale {

namespace {

constexpr auto kOutFile = OptionsControl::txtOutFile;
constexpr auto kSelectLocation = OptionsControl::cmdSelectLocation;
// Characters no file name may hold on the desktops recordings travel to.
const QString kForbidden = QStringLiteral("\\/:*?\"<>|");

} // namespace

NamingOptions::NamingOptions(RecorderContext& context, OptionsControls& controls)
    : m_ctx(context), m_controls(controls) {
    m_controls.on(kOutFile, [this] { txtOutFile_Change(); });
    m_controls.on(OptionsControl::optAddDateTime, [this] {
        m_ctx.state.AddDT = true;
        m_ctx.state.AddNum = false;
    });
    m_controls.on(OptionsControl::optAddNum, [this] {
        m_ctx.state.AddDT = false;
        m_ctx.state.AddNum = true;
    });
    m_controls.on(kSelectLocation, [this] { cmdSelectLocation_Click(); });
}

NamingOptions::Cleaned NamingOptions::cleanName(const QString& text, int caret) {
    Cleaned cleaned{QString(), 0};
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Leading dots too, as the next start would drop them: a name beginning with one
        // makes a hidden file the user would not find.
        const bool leading =
            cleaned.text.isEmpty() && (c == QLatin1Char(' ') || c == QLatin1Char('.'));
        if (kForbidden.contains(c) || leading)
            continue;
        cleaned.text += c;
        if (i < caret)
            ++cleaned.caret;
    }
    return cleaned;
}

void NamingOptions::txtOutFile_Change() {
    OptionsView& view = m_controls.view();
    const QString text = view.text(kOutFile);
    const Cleaned cleaned = cleanName(text, view.caret(kOutFile));
    // Written back only when something was removed, so ordinary typing leaves the box and its
    // caret alone.
    if (cleaned.text != text) {
        view.setText(kOutFile, cleaned.text);
        view.setCaret(kOutFile, cleaned.caret);
    }
    m_ctx.state.OutFileName = cleaned.text;
}

void NamingOptions::load() {
    RecorderState& s = m_ctx.state;
    m_controls.setText(kOutFile, s.OutFileName);
    // Read both first: choosing one option changes the other setting.
    const bool addDateTime = s.AddDT;
    const bool addNumber = s.AddNum;
    m_controls.setOption(OptionsControl::optAddDateTime, addDateTime);
    m_controls.setOption(OptionsControl::optAddNum, addNumber);
    m_controls.view().setOutPath(s.OutLoc);
}

QString NamingOptions::BrowseForFolder(const QString& title) {
    const QString shown = title.isEmpty() ? QStringLiteral("Select Output Location") : title;
    // As chosen: a folder's name may end with a blank, and trimmed it would name another
    // folder, one that does not exist.
    return m_ctx.platform.files.chooseFolder(shown, m_ctx.state.OutLoc).value_or(QString());
}

void NamingOptions::cmdSelectLocation_Click() {
    RecorderState& s = m_ctx.state;
    OptionsView& view = m_controls.view();
    // Disabled while the folder dialog is open, so a second click cannot start another; each path
    // must reach the last line, which enables it again.
    view.setEnabled(kSelectLocation, false);
    const QString oldFolder = s.OutLoc;
    QString folder = BrowseForFolder(QString());
    // A cancelled choice keeps the old folder as it was; a new one gets a closing slash if it
    // lacks one, so /home/rec becomes /home/rec/.
    if (folder.isEmpty())
        folder = oldFolder;
    else if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    view.setOutPath(folder);
    s.OutLoc = folder;
    s.OutputDriveRoot = folder;
    s.RecordedMB = 0;
    // When the free space cannot be read, the last known figure stays and is shown.
    if (const auto free = m_ctx.platform.disk.freeBytes(s.OutputDriveRoot))
        s.FreeBytes = *free;
    if (m_ctx.view)
        m_ctx.view->setText(MainControl::lblRecStatus, diskStatusText(s.RecordedMB, s.FreeBytes));
    view.setEnabled(kSelectLocation, true);
}

} // namespace sonvale
