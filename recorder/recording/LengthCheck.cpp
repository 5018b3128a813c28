#include "LengthCheck.h"

#include "RecordFormat.h"
#include "Recorder.h"
#include "ports/MainView.h"
#include "text/TextForms.h"

#include <algorithm>
#include <cmath>

namespace sonvale {

void LengthCheck::showElapsed(int totalSeconds) {
    RecorderState& s = m_ctx.state;
    if (totalSeconds == s.TotalSeconds)
        return;
    s.TotalSeconds = totalSeconds;
    s.ShownHours = totalSeconds / 3600;
    s.ShownMinutes = totalSeconds / 60 % 60;
    s.ShownSeconds = totalSeconds % 60;
    m_ctx.view->setText(MainControl::lblElapsedTime,
                        hoursMinutesSeconds(s.ShownHours, s.ShownMinutes, s.ShownSeconds,
                                            QStringLiteral("#,###,##0")));
}

void LengthCheck::showDiskStatus() {
    RecorderState& s = m_ctx.state;
    if (const auto bytes = m_recorder.fileBytes()) {
        const double mb = static_cast<double>(*bytes) / 1024.0 / 1024.0;
        s.RecordedMB = std::round(mb * 10000.0) / 10000.0;
    }
    if (freeSpaceDue()) {
        if (const auto free = m_ctx.platform.disk.freeBytes(s.OutputDriveRoot))
            s.FreeBytes = *free;
    }
    m_ctx.view->setText(MainControl::lblRecStatus, diskStatusText(s.RecordedMB, s.FreeBytes));
}

bool LengthCheck::freeSpaceDue() {
    const auto wholeMB = static_cast<qint64>(m_ctx.state.RecordedMB);
    m_msSinceQuery += m_intervalMs;
    if (m_msSinceQuery < kFreeSpaceQueryMs && wholeMB == m_wholeMBAtQuery)
        return false;
    m_msSinceQuery = 0;
    m_wholeMBAtQuery = wholeMB;
    return true;
}

void LengthCheck::Timer() {
    RecorderState& s = m_ctx.state;
    // A change of file or a stop on its way: the check after it looks again.
    if (s.IsPaused || m_recorder.cutPending() || !m_recorder.checkOutputStillThere().ok())
        return;
    // The elapsed time is the sound written, over every file of the recording: a window that
    // stalled for a while catches up at once instead of counting one second per check.
    const qint64 fileMs = m_ctx.engine.file->Duration();
    // Whole seconds reached, not rounded: the engine stops filling the file at the limit's
    // very sample, and the split or the stop comes once the file holds all of it.
    s.WrittenSeconds = static_cast<int>(fileMs / 1000);
    s.LastWrittenSeconds = s.WrittenSeconds;
    const qint64 recordingMs = m_recorder.earlierFilesMs() + fileMs;
    showElapsed(wholeSeconds(recordingMs));
    showDiskStatus();
    if (recordingMs >= m_recorder.lengthLimitMs()) {
        m_recorder.RecordSTOP();
        return;
    }
    if ((s.LimitLenSize == 1 && splitLimitReached()) || wavNearSizeLimit()) {
        RecordSTOPautoSplit();
        setInterval(kIntervalMs);
        return;
    }
    choosePace(recordingMs);
}

void LengthCheck::choosePace(qint64 recordingMs) {
    // Two resting checks' worth of warning: the limit is then met at the quick pace.
    if (!m_ctx.state.IsRecording || !m_ctx.engine.file ||
        msUntilNextLimit() <= 2 * kRestingIntervalMs) {
        setInterval(kIntervalMs);
        return;
    }
    const qint64 wait = msUntilNextShownSecond(recordingMs) + kArrivalMarginMs;
    setInterval(static_cast<int>(std::clamp<qint64>(wait, kIntervalMs, kRestingIntervalMs)));
}

qint64 LengthCheck::msUntilNextShownSecond(qint64 recordingMs) {
    // The shown second is the nearest one, so it moves on at each half second.
    const qint64 shown = wholeSeconds(recordingMs);
    qint64 next = (std::max<qint64>(recordingMs, 0) + 500) / 1000 * 1000 + 500;
    if (wholeSeconds(next) == shown) // a tie rounds to the even second
        ++next;
    return next - recordingMs;
}

void LengthCheck::setInterval(int ms) {
    m_intervalMs = ms;
    m_recorder.lengthCheckTimer().setInterval(ms);
}

qint64 LengthCheck::msUntilNextLimit() const {
    const RecorderState& s = m_ctx.state;
    const qint64 fileMs = m_ctx.engine.file->Duration();
    qint64 due = m_recorder.msBeforeTimeLimit(*m_ctx.engine.file);
    // Sizes are reached at the pace the file has grown so far.
    const auto bytes = m_recorder.fileBytes();
    const auto untilBytes = [&](qint64 limit) {
        if (!bytes || *bytes <= 0 || fileMs <= 0) {
            due = 0;
            return;
        }
        due = std::min(due, (limit - *bytes) * fileMs / *bytes);
    };
    if (s.LimitLenSize == 1) {
        if (const SplitLimit limit = splitLimit(); limit.megabytes > 0)
            untilBytes(limit.megabytes * 1024 * 1024);
    }
    if (fileKindFor(s.RecMode) == FileKind::kWav)
        untilBytes(m_ctx.wavSplitBytes);
    return due;
}

LengthCheck::SplitLimit LengthCheck::splitLimit() const {
    return splitLimitOf(m_ctx.state);
}

LengthCheck::SplitLimit LengthCheck::splitLimitOf(const RecorderState& s) {
    switch (s.OptLimitIndex) {
    case 0:
        return {4440, 0};
    case 1:
        return {4800, 0};
    case 2:
        return {0, 650};
    case 3:
        return {0, 700};
    case 4: // a stored limit below 1 would split every new file at once: it means "no split"
        return {s.CustMin >= 1 ? static_cast<qint64>(s.CustMin) * 60 : 0, 0};
    case 5:
        return {0, s.CustMB >= 1 ? static_cast<qint64>(s.CustMB) : 0};
    default:
        return {};
    }
}

bool LengthCheck::splitLimitReached() const {
    const RecorderState& s = m_ctx.state;
    const SplitLimit limit = splitLimit();
    return (limit.seconds > 0 && s.WrittenSeconds >= limit.seconds) ||
           (limit.megabytes > 0 && static_cast<qint64>(s.RecordedMB) >= limit.megabytes);
}

bool LengthCheck::wavNearSizeLimit() const {
    const RecorderState& s = m_ctx.state;
    const auto bytes = m_recorder.fileBytes();
    return fileKindFor(s.RecMode) == FileKind::kWav && bytes && *bytes >= m_ctx.wavSplitBytes;
}

void LengthCheck::RecordSTOPautoSplit() {
    // A stop, pause or split on its way comes first; the state this split was judged on
    // may not hold after it, and the checks after it judge again.
    if (m_recorder.cutPending())
        return;
    // The cut lies here; the window's thread goes on meanwhile.
    m_recorder.whenCutPlaced([this] { splitHere(); }, Recorder::CutKind::kSplit);
}

void LengthCheck::splitHere() {
    m_recorder.showLamp(false);
    // Capture runs on through the change of file, so the files join without a gap.
    if (!m_recorder.closeFileForSplit().ok())
        return;
    m_ctx.view->display().DrawArray({});
    RecordNOWautoSplit();
}

void LengthCheck::RecordNOWautoSplit() {
    m_recorder.formRecordName();
    m_recorder.showLamp(true);
    m_recorder.prepareFileFormat();
    m_ctx.state.RecordedMB = 0;
    // A next file that cannot begin ends the recording instead of running on without one.
    if (!m_recorder.continueInNextFile().ok())
        m_recorder.RecordSTOP();
}

} // namespace sonvale
