#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace sonvale::test {

// Runs a tool (sox, lame, ffmpeg) to its end; true when it ended well.
inline bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace sonvale::test
