// The name of a recording's file: the base name, the date-time or a number, and never one
// that is taken.

#include "RecordFormat.h"
#include "Recorder.h"
#include "ports/MainView.h"
#include "text/FileNames.h"

namespace sonvale {

void Recorder::MakeUniqueName() {
    RecorderState& s = m_ctx.state;
    do {
        ++s.UniqueNameCounter;
        s.CandidatePath = numberedPath(s.CandidatePath, s.UniqueNameCounter);
    } while (FileExists(s.CandidatePath));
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
    s.RecordPath = folder + base + extensionFor(fileKindFor(s.RecMode));
    s.CandidatePath = s.RecordPath;
    if (FileExists(s.CandidatePath))
        MakeUniqueName();
    s.RecordPath = s.CandidatePath;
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

} // namespace sonvale
