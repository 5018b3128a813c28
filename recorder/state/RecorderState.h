#pragma once

#include <QString>
#include <QtGlobal>

namespace sonvale {

// The program-wide record: every stored setting (named after its key) and the run state.
// Owned by no window; read and written on the UI thread.
struct RecorderState {
    // ---- Stored settings, in the order start-up reads them ----
    QString OutFileName;
    bool AddDT = true;
    bool AddNum = false;
    QString OutLoc;
    bool ShowToolTips = true;
    bool MinToSysTray = false;
    int RecOnTop = 0;
    QString RecMode;
    int MP3rate = 80000;
    int MP3chan = 2;
    bool MP3useVbr = false;
    int MP3vbrQual = 4;
    QString MP3mode;
    QString MP3preset;
    int WMAprofile = 10;
    int WMAqual = 75;
    int OGGqual = 400;
    int OGGchan = 2;
    int OGGrate = 138;
    int WavRate = 44100;
    int WavChan = 2;
    int WavBits = 16;
    int WavQual = 176400;
    int WavBlockAlign = 4;
    QString WavFormat;
    int FLACrate = 44100;
    int FLACchan = 2;
    int FLACbits = 16;
    int FLAClevel = 5;
    int OPUSrate = 64000;
    int OPUSchan = 2;
    int OPUSmode = 0; // 0 by bitrate, 1 by quality
    int OPUSqual = 6;
    QString SoundCardCfg;
    bool RecOnce = true;
    bool RecDaily = false;
    bool RecWeekly = false;
    int StartWeekday = 1;
    QString StartDate;
    QString StartAmPm;
    QString StartHr;
    int StartMin = 0;
    int AutoHrs = 0;
    int AutoMin = 0;
    int AutoLenTotSec = 0;
    bool AutoRecScheduled = false;
    int mRecordHrs = 0;
    int mRecordMin = 0;
    int mRecordSec = 0;
    bool mUnlimited = true;
    bool mSpecify = false;
    int mLenTotSec = 0;
    int ShRecScrnShot = 0;
    QString LastDirUsed;
    int RecDevIndex = 1;
    bool FirstRun = true;
    int RecSourceIndex = 1;
    int RecVol = 32768;
    int LimitLenSize = 0;
    int OptLimitIndex = 4;
    int CustMin = 1;
    int CustMB = 2;
    int UseSoundActiv = 0;
    // Seconds of sound kept in memory while idle, to begin the next recording with (0: off).
    int PreRecordSec = 0;
    // The device and input by name, so a device plugged in elsewhere in the list is still
    // found; empty in files of older versions, which have the indexes alone.
    QString RecDevName;
    QString RecSourceName;
    // The minute a schedule last fired in (yyyy-MM-ddTHH:mm:ss), kept across a restart.
    QString ScheduleFiredIn;
    bool CrNewFile = true;
    int AttackDB = -40;
    int ReleaseDB = -40;
    int ReleaseMS = 1;
    bool PreviewLvl = true;
    int SaveTop = 200;
    int SaveLeft = 200;

    // ---- Run state ----
    bool IsRecording = false;
    bool IsPlaying = false;
    bool IsPaused = false;
    bool LevelSetDone = false;
    QString RecordKind;
    QString RecordPath;
    QString RecordFileName;
    QString PlayPath;
    QString PlayFileName;
    int LengthLimitSec = 0;
    int TotalSeconds = 0;
    int ShownHours = 0;
    int ShownMinutes = 0;
    int ShownSeconds = 0;
    int WrittenSeconds = 0;
    int LastWrittenSeconds = 0;
    double RecordedMB = 0.0; // rounded to 4 decimals when set
    qint64 FreeBytes = 0;
    QString SystemDriveRoot;
    QString OutputDriveRoot;
    qint64 LastSampleCount = 0;
    bool InTray = false;
    QString DiskPerMinuteText;
};

} // namespace sonvale
