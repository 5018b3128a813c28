// The name of a recording's file: the base name, the date-time or a number, and never one
// that is taken.

#include "RecordFormat.h"
#include "Recorder.h"
#include "ports/MainView.h"
#include "text/FileNames.h"

namespace sonvale {

// The counter goes up before each try and is not reset here, so a later call carries on from the
// number last reached. The loop body runs before the first check, so a call moves the candidate on
// at least once, even when the current name is free.
void Recorder::MakeUniqueName() {
    do {
        ++m_uniqueNameCounter;
        m_candidatePath = numberedPath(m_candidatePath, m_uniqueNameCounter);
    } while (FileExists(m_candidatePath));
}

void Recorder::formRecordName() {
    RecorderState& s = m_ctx.state;
    QString folder = s.OutLoc;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString base = s.OutFileName;
    if (s.AddDT) {
        base += QLatin1Char(' ') +
                dateTimeSuffix(m_ctx.platform.clock.now(), m_ctx.platform.clock.locale());
    }
    // The extension follows from RecMode, so the mode must be settled before the name is formed.
    s.RecordPath = folder + base + extensionFor(fileKindFor(s.RecMode));
    m_candidatePath = s.RecordPath;
    if (FileExists(m_candidatePath))
        MakeUniqueName();
    s.RecordPath = m_candidatePath;
    showRecordName();
}

void Recorder::showRecordName() {
    RecorderState& s = m_ctx.state;
    s.RecordFileName = fileNamePart(s.RecordPath);
    m_ctx.view->setText(MainControl::lblFileName, s.RecordFileName);
    s.PlayPath = s.RecordPath;
    s.PlayFileName = s.RecordFileName;
    m_ctx.view->setText(MainControl::lblPlayFilename, QString());
    m_ctx.view->setText(MainControl::lblTotPlayTime, QString());
}

// Must be taken before formRecordName runs, which overwrites both paths and blanks two labels. The
// values fill ShownNames by position, so their order has to match its fields.
Recorder::ShownNames Recorder::shownNames() const {
    const RecorderState& s = m_ctx.state;
    const MainView& view = *m_ctx.view;
    return {s.RecordPath,
            s.RecordFileName,
            s.PlayPath,
            s.PlayFileName,
            view.text(MainControl::lblFileName),
            view.text(MainControl::lblPlayFilename),
            view.text(MainControl::lblTotPlayTime)};
}

// Sets each field and label directly: going through showRecordName would point PlayPath at
// RecordPath and blank the player's labels again.
void Recorder::showNames(const ShownNames& names) {
    RecorderState& s = m_ctx.state;
    s.RecordPath = names.recordPath;
    s.RecordFileName = names.recordFileName;
    s.PlayPath = names.playPath;
    s.PlayFileName = names.playFileName;
    m_ctx.view->setText(MainControl::lblFileName, names.fileBox);
    m_ctx.view->setText(MainControl::lblPlayFilename, names.playBox);
    m_ctx.view->setText(MainControl::lblTotPlayTime, names.playTime);
}

} // namespace sonvale
