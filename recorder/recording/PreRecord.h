#pragma once

#include "ports/RecorderContext.h"

#include <functional>
#include <optional>

namespace sonvale {

// The sound before Record: while the recorder waits and PreRecordSec is set, the chosen input
// is captured into memory only, its newest seconds kept, so the next recording begins with
// them. Nothing goes to the disk before Record; the memory goes when listening ends.
class PreRecord {
public:
    static const QString kMarker;

    explicit PreRecord(RecorderContext& context);

    // Listens when it should (the start done, idle, nothing playing, the option on) and stops
    // otherwise; starts afresh, the kept sound forgotten, when the input, the device, the
    // format or the length changed. Run after anything that may change one of them.
    void refresh();
    // Record came: the capture that holds the kept sound is the recording's now, in this
    // format; nullopt when nothing was kept.
    std::optional<AudioFormat> handOver();
    bool listening() const { return m_listening; }
    // The server refused the capture it listened with: nothing is kept until the next refresh.
    void startFailed();

    // Sets the engine's file up for the next recording's format (the recorder's own step).
    std::function<void()> prepareFileFormat;
    // Whether the program's start is done and the devices are known.
    std::function<bool()> started;

private:
    struct Wanted {
        AudioFormat format;
        int device = 0;
        int input = 0;
        int seconds = 0;
        bool operator==(const Wanted&) const = default;
    };
    std::optional<Wanted> wanted();
    void listen(const Wanted& wanted);
    void stopListening();
    void showMarker(bool shown);

    RecorderContext& m_ctx;
    bool m_listening = false;
    Wanted m_now;
};

} // namespace sonvale
