// A recording that ends on a failure: what it held is kept, or written again when its file
// or folder went, and the user is told where it is.

#include "RecordFiles.h"
#include "Recorder.h"
#include "ports/MainView.h"
#include "text/FileNames.h"

#include <QFile>
#include <QFileInfo>

namespace sonvale {

void Recorder::abandonPendingSplit() {
    if (!m_pendingCut || m_pendingKind != CutKind::kSplit)
        return;
    m_pendingCut = {};
    m_pendingMarker = 0;
    // What the split's cut kept back goes on into the file that ends.
    if (capturing())
        cutTo(m_ctx.engine.file.get());
}

void Recorder::endWithMessage(const QString& reason) {
    abandonPendingSplit();
    // A Stop waiting for its cut ends the recording and tells what became of it.
    if (finishPendingCut() && !m_ctx.state.IsRecording)
        return;
    const QString path = m_ctx.state.RecordPath;
    // Whether the end was written or not, the message below says what is kept.
    (void)stopRecording();
    reportUnfinished(path, reason);
}

void Recorder::reportUnfinished(const QString& path, const QString& reason) {
    if (removeIfEmpty(path)) {
        stopWithMessage(reason + QStringLiteral("\n\nNothing could be recorded, so no file was "
                                                "kept."));
        return;
    }
    stopWithMessage(reason + QStringLiteral("\n\nEverything recorded until then is kept in:\n") +
                    path);
}

void Recorder::stopWithMessage(const QString& text) {
    m_ctx.platform.messages.show(QStringLiteral("Recording stopped"), text, MessageIcon::Warning);
}

bool Recorder::removeIfEmpty(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.size() > 0)
        return false;
    return m_ctx.platform.disk.removeFile(path);
}

Outcome Recorder::checkOutputStillThere() {
    RecorderState& s = m_ctx.state;
    if (!s.IsRecording || FileExists(s.RecordPath))
        return Outcome::done();
    // The file's content lives on while a handle holds it: keep the size probe's handle
    // open through the stop (which finishes the file), then write the content out again.
    const QString lostPath = s.RecordPath;
    std::unique_ptr<QFile> content = std::move(m_sizeProbe);
    // The file is gone either way; its content is written again below.
    (void)stopRecording();
    const QString reason =
        QStringLiteral("The recording's file or its folder was removed while recording.");
    const QString kept = content ? rescueRecording(*content, lostPath) : QString();
    if (kept.isEmpty()) {
        stopWithMessage(reason + QStringLiteral("\n\nIts content could not be saved again:\n") +
                        lostPath);
    } else {
        showKeptFile(kept);
        stopWithMessage(reason +
                        QStringLiteral("\n\nEverything recorded until then is kept "
                                       "in:\n") +
                        kept);
    }
    return Outcome::failed();
}

void Recorder::showKeptFile(const QString& path) {
    RecorderState& s = m_ctx.state;
    s.RecordPath = s.PlayPath = path;
    s.RecordFileName = s.PlayFileName = fileNamePart(path);
    m_ctx.view->setText(MainControl::lblFileName, s.RecordFileName);
}

QString Recorder::rescueRecording(QFile& content, const QString& lostPath) {
    const RecorderState& s = m_ctx.state;
    const QString name = fileNamePart(lostPath);
    const QString lostFolder = folderPart(lostPath);
    const QString defaultFolder = s.SystemDriveRoot + QStringLiteral("My Recordings/");
    for (const QString& folder : {lostFolder, defaultFolder}) {
        if (!FileExists(folder) && !m_ctx.platform.disk.makePath(folder))
            continue;
        QString target = folder + name;
        for (int n = 1; FileExists(target); ++n)
            target = numberedPath(folder + name, n);
        if (copyContent(content, target))
            return target;
    }
    return {};
}

} // namespace sonvale
