#pragma once

// The audio engine as the recorder sees it: capture with mixer control, playback in queued
// blocks, audio files with MP3 encoding, and the sound display. The real engine (libpulse,
// LAME, FFmpeg) and the simulated sound card used by the logic tests implement the same
// classes, so nothing above this layer can tell them apart.
//
// Every call and every signal happens on the UI thread. Captured sound alone takes another
// way: the engine writes it into the recording's file on a thread of its own, so a busy
// window never holds a recording back; the UI thread only says where the cuts lie.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace sonvale {

// Interleaved signed 16-bit samples. Its format (rate, channels) travels separately.
using SampleBlock = std::vector<std::int16_t>;
// One value per display point, -32768..32767.
using DisplayData = std::vector<std::int16_t>;

// The format pair handed from a file to the recorder or the player: Format is the sample
// rate in Hz, SubFormat the channel count.
struct AudioFormat {
    int rate = 44100;
    int channels = 2;

    // Takes a format pair from a file; values no sound card can use are ignored.
    void accept(int format, int subFormat) {
        if (format >= 1000 && format <= 384000)
            rate = format;
        if (subFormat == 1 || subFormat == 2)
            channels = subFormat;
    }
    bool operator==(const AudioFormat&) const = default;
    int samplesFor(int ms) const {
        return static_cast<int>(static_cast<long long>(rate) * ms / 1000);
    }
    qint64 millisecondsFor(qint64 samples) const { return samples * 1000 / rate; }
};

// Settings for the MP3 writer, set before each file is created.
//  ParamA: LAME's algorithm quality, 0 (best, slowest) .. 9; 2 is near-best.
//  ParamB: a tag block LAME would put in front of its own; 0 asks for none. The file's
//          ID3v2 tag comes from AudioFile::SetTags, with the Xing/Info frame right after it.
//  ParamC: stereo mode for constant bitrate; 0 plain stereo, 1 joint stereo, 2 LAME's own
//          choice for the rate (joint stereo at the low rates the recorder offers).
class Mp3LameEncoder {
public:
    void SetEncoderParamA(int value) { m_paramA = value; }
    void SetEncoderParamB(int value) { m_paramB = value; }
    void SetEncoderParamC(int value) { m_paramC = value; }
    void SetChannels(int channels) { m_channels = channels; }
    void SetConstantBitrate(bool on) { m_constantBitrate = on; }
    void SetBitrate(int kbps) { m_bitrateKbps = kbps; }
    void SetVbrQuality(int quality) { m_vbrQuality = quality; }

    int paramA() const { return m_paramA; }
    int paramB() const { return m_paramB; }
    int paramC() const { return m_paramC; }
    int channels() const { return m_channels; }
    bool constantBitrate() const { return m_constantBitrate; }
    int bitrateKbps() const { return m_bitrateKbps; }
    int vbrQuality() const { return m_vbrQuality; }

private:
    int m_paramA = 2;
    int m_paramB = 0;
    int m_paramC = 2;
    int m_channels = 2;
    bool m_constantBitrate = false;
    int m_bitrateKbps = 128;
    int m_vbrQuality = 4;
};

// What AudioFile::Create writes: its `kind` argument.
enum class FileKind {
    kMp3,  // through the Mp3LameEncoder's settings
    kWav,  // PCM at the FileFormat's rate, channels and bits
    kOgg,  // Ogg Vorbis at the FileFormat's channels and level
    kFlac, // FLAC at the FileFormat's rate, channels, FLAC bits and level
    kOpus, // Ogg Opus at 48 kHz, the FileFormat's channels and Opus bitrate
};

// Settings for the WAV, Ogg Vorbis, FLAC and Opus writers, set before each file is created.
struct FileFormat {
    int rate = 44100;        // WAV and FLAC: Ogg Vorbis and Opus have rates of their own
    int channels = 2;        // 1 mono, 2 stereo
    int bits = 16;           // WAV: 16 signed, or 8 unsigned as the format has it
    int vorbisLevel = 6;     // 0 (smallest) .. 10 (best)
    int flacBits = 16;       // 16 or 24
    int flacLevel = 5;       // FLAC's compression level, 0 (fastest) .. 8 (smallest)
    int opusBitrate = 64000; // bits per second for all channels together
};

// What a recording's file says about itself, written into its tags (ID3v2, Vorbis comments,
// LIST INFO). Empty texts are left out.
struct FileTags {
    QString title;   // the file's name without its extension
    QDateTime start; // when the file's sound begins
    QString input;   // the input recorded, "What you hear: Speakers"
    QString encoder; // the program and its version
    bool operator==(const FileTags&) const = default;
};

// What LastError reports, shared by every engine implementation. The numbers are the ones
// users read in "Recording error number: ..." messages.
enum class EngineError : int {
    kNone = 0,
    kCannotCreate = -1,
    kCannotOpen = -2,
    kNotAudio = -3,
    kWriteFailed = -4,
    kAlreadyExists = -5, // Create found a file of that name: nothing was touched
    kNoDevice = -10,
    kDeviceFailed = -11,
    kServerGone = -12,
    kNotOpen = -20,
};

constexpr bool failed(EngineError error) {
    return error != EngineError::kNone;
}
constexpr int errorNumber(EngineError error) {
    return static_cast<int>(error);
}

class AudioFile;

class AudioRecord : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int DeviceCount() = 0;
    virtual void SelectDevice(int index) = 0;
    virtual int SelectedDevice() const = 0;
    virtual bool DeviceUsable() = 0;
    virtual QString DeviceName() = 0;
    virtual int SourceCount() = 0;
    virtual void SelectSource(int index) = 0;
    virtual QString SourceName() = 0;
    virtual void SetSourceSelected(bool selected) = 0;
    virtual int SourceVolume() = 0;
    virtual void SetSourceVolume(int volume) = 0;

    virtual void SetSoundActivation(bool on) = 0;
    virtual void SetActivationMode(int mode) = 0;
    virtual void SetAttackLevel(int dB) = 0;
    virtual void SetReleaseLevel(int dB) = 0;
    virtual void SetReleaseTime(int ms) = 0;

    // An input remembered by name from an earlier run that the device lists only while it is
    // there (an application that plays nothing yet): true when the device lists it from now on.
    virtual bool OfferInput(const QString& name) {
        (void)name;
        return false;
    }

    virtual void SetFormat(int format, int subFormat) = 0;
    virtual int TimeToSamples(int ms) = 0;
    virtual void SetBlockSize(int samples) = 0;
    // Asks for capture and returns without waiting for the sound server: LastError tells
    // only what is known at once (no server). While Starting, the server has yet to begin;
    // then Started comes, or StartFailed when it refused (capture no longer runs). Sound,
    // cuts and Stop may come meanwhile as they do once capture runs.
    virtual void Start() = 0;
    virtual bool Starting() const { return false; }
    virtual void Stop() = 0;
    // Capture runs: started and neither stopped nor ended by itself.
    virtual bool IsRunning() const = 0;
    virtual EngineError LastError() const = 0;
    // Frames captured since Start (or RestartCount); 64 bits, so no recording outlasts it.
    virtual qint64 CurrentSamples() = 0;
    virtual DisplayData GetDisplayArray(int points) = 0;
    // How often Timer comes while capture runs, in milliseconds; never more often than
    // capture moves sound (0 asks for that pace). Slower while nobody watches the level and
    // the display, so the window's thread sleeps; capture and writing keep their own pace.
    virtual void SetTimerPeriod(int ms) = 0;

    // Where captured sound goes, in blocks of SetBlockSize: into `file` (written on the
    // engine's own thread; the caller leaves the file alone until the next cut but for
    // Duration and LastError), or nowhere (nullptr). Before it returns, every sample
    // captured up to this call, with what the sound server still holds, has gone where sound
    // went until now, the last block short; so Stop, pause and a change of file cut the
    // sound here and nothing before the cut is lost. Called before Start, it chooses where
    // that capture goes; Stop sends sound nowhere again. kWriteFailed when the file refused
    // the sound of the cut.
    EngineError CutTo(AudioFile* file) { return CutTo(file, kAllFrames); }
    // As CutTo, but once `frames` frames have gone into `file`, what follows waits as after
    // CutAndHold: a length limit or a split by time then falls on its very sample, however
    // late the window's check comes to make the cut.
    virtual EngineError CutTo(AudioFile* file, qint64 frames) = 0;
    static constexpr qint64 kAllFrames = -1;
    // Cuts as CutTo, but what is captured from here on waits in memory (seconds of it) for
    // the next CutTo: the files of a split join without a gap while one is closed and the
    // next one made.
    virtual EngineError CutAndHold() = 0;
    // Before Start: the longest stretch CutAndKeep keeps, in milliseconds (0: none); the
    // capture's memory grows by as much.
    virtual void SetKeepLimit(int ms) = 0;
    // As CutAndHold, but of what waits only the newest SetKeepLimit milliseconds stay, older
    // sound dropped as new comes: the sound before Record, kept in memory while the recorder
    // waits. The next CutTo puts it into its file first.
    virtual EngineError CutAndKeep() = 0;
    // Capture goes on, but CurrentSamples counts from 0 again, as after a new Start: the
    // next file of a split continues the sound without a gap.
    virtual void RestartCount() = 0;
    // Places a cut at this moment without waiting for it. Once the sound the server still
    // held at this call has arrived, it has gone where sound went until now and what follows
    // waits in memory, as after CutAndHold; then CutPlaced(marker) comes. The CutTo or
    // CutAndHold made after it takes effect there at once, so the window's thread never
    // waits for the server; one made before CutPlaced waits as it always does. 0: nothing
    // is held anywhere, the cut can be made at once, and no CutPlaced follows.
    virtual int PlaceCut() { return 0; }

signals:
    void Timer(qint64 currentSamples, int levelLeft, int levelRight);
    // The file refused captured sound (a full disk, its folder gone): nothing more goes into
    // it. Raised for what the engine wrote on its own, not for the sound of a cut.
    void WriteFailed();
    // Capture ended on its own (server gone, source removed); LastError tells why.
    void CaptureFailed(sonvale::EngineError error);
    // The server began the capture Start asked for, or refused it before any sound came.
    void Started();
    void StartFailed(sonvale::EngineError error);
    // The cut PlaceCut placed, by the number it gave.
    void CutPlaced(int marker);
    // A recording device or an output came or went (a USB microphone plugged in, say): the
    // next DeviceCount lists what is there now.
    void DevicesChanged();
};

// Plays queued blocks. A block handed to a player that is not running (never started, or
// stopped) is dropped: each run begins with what is queued after its Start.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void SetFormat(int format, int subFormat) = 0;
    virtual int TimeToSamples(int ms) = 0;
    virtual qint64 SamplesToTime(qint64 samples) = 0;
    virtual void QueueArray(const SampleBlock& block) = 0;
    // Asks for capture and returns without waiting for the sound server: LastError tells
    // only what is known at once (no server). While Starting, the server has yet to begin;
    // then Started comes, or StartFailed when it refused (capture no longer runs). Sound,
    // cuts and Stop may come meanwhile as they do once capture runs.
    virtual void Start() = 0;
    virtual bool Starting() const { return false; }
    virtual void Stop() = 0;
    virtual void Reset() = 0;
    virtual EngineError LastError() const = 0;
    // Frames played since Start or Reset.
    virtual qint64 CurrentSamples() = 0;
    virtual DisplayData GetDisplayArray(int points) = 0;

signals:
    void Timer(qint64 currentSamples, int levelLeft, int levelRight);
    void EndArrayPlay();
    void RequestOnLoadArray();
    void EndPlay();
};

class AudioFile : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void SetEncoder(Mp3LameEncoder* encoder) = 0;
    // Used by the next Create of a file of any kind but FileKind::kMp3.
    void SetFileFormat(const FileFormat& format) { m_fileFormat = format; }
    const FileFormat& fileFormat() const { return m_fileFormat; }
    // Written into the next file Create makes, whatever its kind.
    void SetTags(const FileTags& tags) { m_tags = tags; }
    const FileTags& tags() const { return m_tags; }
    virtual void Create(const QString& path, FileKind kind) = 0;
    virtual void WriteArray(const SampleBlock& block) = 0;
    // Milliseconds written so far; 64 bits, so no recording is too long for it.
    virtual qint64 Duration() = 0;
    virtual void Open(const QString& path, int kind, int mode) = 0;
    // Frames in the file; 64 bits, as the recorder makes files longer than 2^31 of them.
    virtual qint64 SampleCount() = 0;
    virtual SampleBlock ReadArray(int count) = 0;
    // The position reached, or the (negative) error number when it could not be reached.
    virtual qint64 Seek(qint64 position, int mode) = 0;
    virtual int Format() = 0;
    virtual int SubFormat() = 0;
    // The sound a file of this kind made now would take (its rate and channels), with the
    // settings given: what capture must deliver before the file exists.
    virtual AudioFormat FormatOf(FileKind kind) = 0;
    virtual EngineError LastError() const = 0;
    // Why the last Open failed, in words, where the engine knows more than LastError says
    // (the reader of audio files could not be loaded, say); empty otherwise.
    virtual QString OpenProblem() const { return {}; }
    virtual void Close() = 0;

private:
    FileFormat m_fileFormat;
    FileTags m_tags;
};

// What a cut into a file tells the recorder. (The feed itself knows nothing of the engine's
// error numbers.)
template <typename FeedResult> constexpr EngineError feedResult(FeedResult result) {
    return result == FeedResult::kRefused ? EngineError::kWriteFailed : EngineError::kNone;
}

// The four engine objects the main window owns for the whole run.
struct EngineObjects {
    std::unique_ptr<AudioRecord> record;
    std::unique_ptr<AudioPlayer> player;
    std::unique_ptr<AudioFile> file;
    std::unique_ptr<Mp3LameEncoder> encoder;
};

} // namespace sonvale
