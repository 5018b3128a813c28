#pragma once

// A recorder on the simulated card set up for playback: files whose every frame says where
// it came from, clicks on the real window, and drags on the real position slider.

#include "TestHarness.h"
#include "ui/AudioDisplayWidget.h"

#include <QAbstractButton>

#include <tamlet/mavSlider.h>

namespace sonvale::test {

// Where a played frame came from: which file, and which frame of it.
struct FrameMark {
    int file = -1;
    int frame = -1;
    bool operator==(const FrameMark&) const = default;
};

struct PlaybackRig : Harness {
    // Raw stereo 16-bit frames, as the simulated card reads them: the left channel holds the
    // frame number's low 15 bits, the right the file's number times 1000 plus the rest.
    QString makeFile(const QString& name, int frames, int fileNumber) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        SampleBlock samples(static_cast<size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            samples[2 * static_cast<size_t>(i)] = static_cast<std::int16_t>(i % 32768);
            samples[2 * static_cast<size_t>(i) + 1] =
                static_cast<std::int16_t>(fileNumber * 1000 + i / 32768);
        }
        file.write(reinterpret_cast<const char*>(samples.data()),
                   static_cast<qint64>(samples.size() * sizeof(std::int16_t)));
        return path;
    }

    std::size_t heardFrames() const { return sim.player->played.size() / 2; }
    FrameMark heard(std::size_t index) const {
        const SampleBlock& p = sim.player->played;
        const int left = p[2 * index];
        const int right = p[2 * index + 1];
        return {right / 1000, (right % 1000) * 32768 + left};
    }
    // True when the frames heard from index on run on one by one from the given mark.
    bool heardInOrderFrom(std::size_t index, FrameMark first) const {
        for (std::size_t i = index; i < heardFrames(); ++i) {
            if (heard(i) != FrameMark{first.file, first.frame + static_cast<int>(i - index)})
                return false;
        }
        return index < heardFrames();
    }

    void click(const char* button) {
        window().findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
    }
    // The user opens a file through the Open button.
    void open(const QString& path) {
        files.answer = path;
        click("cmdPlayOpen");
    }
    void play(int ms) { sim.player->advance(ms); }

    tamlet::mavSlider& slider() { return *window().positionSlider(); }
    // Presses the left button on the slider's rail at x (the thumb jumps there) and holds it.
    void pressSliderAt(double x) {
        slider().MouseDownAt(tamlet::mavSlider::kLeftButton, 0, x, slider().height() / 2.0);
    }
    void moveSliderTo(double x) {
        slider().MouseMoveAt(tamlet::mavSlider::kLeftButton, 0, x, slider().height() / 2.0);
    }
    void releaseSliderAt(double x) {
        slider().MouseUpAt(tamlet::mavSlider::kLeftButton, 0, x, slider().height() / 2.0);
    }
    bool enabled(const char* control) {
        return window().findChild<QWidget*>(QString::fromLatin1(control))->isEnabled();
    }
    const DisplayData& shownOnDisplay() {
        return dynamic_cast<const AudioDisplayWidget&>(window().display()).shownData();
    }
};

} // namespace sonvale::test
