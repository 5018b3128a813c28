// Engine benchmarks, run by hand (not part of the tests):
//   ./build/bench/engine_bench [folder]
// 1. CPU time to encode 10 minutes through AudioFile::WriteArray, beside the lame program
//    on the same WAV at the same bitrate (target: at most 1.1 times lame's).
// 2. Time to Open a 3-hour MP3 and read its SampleCount (target: under 50 ms).
// 3. Allocations made by the capture path while the recorder captures from the sound
//    server (target: none). Needs a sound server; PULSE_SERVER names a private one.

#include "engine/codec/CodecAudioFile.h"
#include "engine/codec/Mp3Layout.h"
#include "engine/pulse/PulseAudioRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

// Every C++ allocation is counted per thread kind: the capture callback runs on the sound
// server's loop thread, so anything counted there while capturing came from our code.
std::thread::id g_mainThread;
std::atomic<long> g_otherThreadAllocations{0};

} // namespace

void* operator new(std::size_t size) {
    if (std::this_thread::get_id() != g_mainThread)
        g_otherThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace sonvale;

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

SampleBlock programme(int rate, int frames, int offset) {
    // Speech-like material: a few wandering tones with noise, so the encoder works for real.
    SampleBlock block(static_cast<size_t>(frames) * 2);
    unsigned seed = 12345u + static_cast<unsigned>(offset);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i + offset) / rate;
        seed = seed * 1103515245u + 12345u;
        const double noise = ((seed >> 16) & 0x7FFF) / 32768.0 - 0.5;
        const double v = 0.3 * std::sin(2 * M_PI * (220 + 40 * std::sin(t)) * t) +
                         0.2 * std::sin(2 * M_PI * 1330 * t) + 0.05 * noise;
        block[2 * static_cast<size_t>(i)] = static_cast<std::int16_t>(v * 32767);
        block[2 * static_cast<size_t>(i) + 1] = static_cast<std::int16_t>(v * 30000);
    }
    return block;
}

void writeWav(const QString& path, int rate, const std::vector<SampleBlock>& blocks) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    qint64 bytes = 0;
    for (const auto& b : blocks)
        bytes += static_cast<qint64>(b.size()) * 2;
    auto u32 = [&](quint32 v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF");
    u32(static_cast<quint32>(36 + bytes));
    file.write("WAVEfmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<quint32>(rate));
    u32(static_cast<quint32>(rate * 4));
    u16(4);
    u16(16);
    file.write("data");
    u32(static_cast<quint32>(bytes));
    for (const auto& b : blocks)
        file.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()) * 2);
}

void encodeBenchmark(const QString& folder) {
    Mp3LameEncoder encoder;
    encoder.SetChannels(2);
    encoder.SetConstantBitrate(true);
    encoder.SetBitrate(80);
    CodecAudioFile file;
    file.SetEncoder(&encoder);
    const int rate = file.Format(); // the rate the recorder would capture at
    std::vector<SampleBlock> blocks;
    for (int second = 0; second < 600; ++second)
        blocks.push_back(programme(rate, rate, second * rate));
    const QString wav = folder + "/ten-minutes.wav";
    writeWav(wav, rate, blocks);

    const double before = cpuSeconds(RUSAGE_SELF);
    file.Create(folder + "/ours.mp3", FileKind::kMp3);
    for (const auto& block : blocks)
        file.WriteArray(block);
    file.Close();
    const double ours = cpuSeconds(RUSAGE_SELF) - before;

    const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
    QProcess::execute("lame",
                      {"--quiet", "-q", "2", "-b", "80", "--cbr", wav, folder + "/lame.mp3"});
    const double lame = cpuSeconds(RUSAGE_CHILDREN) - childBefore;
    std::printf("encode 10 min @ %d Hz, 80 kbps: ours %.2f s CPU, lame %.2f s CPU, ratio %.2f "
                "(target <= 1.10)\n",
                rate, ours, lame, ours / lame);
}

void openBenchmark(const QString& folder) {
    // A 3-hour constant-bitrate MP3: one encoded minute, its frames repeated, and the Info
    // frame's count patched to match.
    Mp3LameEncoder encoder;
    encoder.SetChannels(2);
    encoder.SetConstantBitrate(true);
    encoder.SetBitrate(80);
    CodecAudioFile writer;
    writer.SetEncoder(&encoder);
    const QString minutePath = folder + "/minute.mp3";
    writer.Create(minutePath, FileKind::kMp3);
    const int rate = writer.Format();
    for (int s = 0; s < 60; ++s)
        writer.WriteArray(programme(rate, rate, s * rate));
    writer.Close();
    QFile minute(minutePath);
    minute.open(QIODevice::ReadOnly);
    const auto layout = readMp3Layout(minute);
    const QByteArray all = minute.readAll();
    minute.seek(0);
    const QByteArray bytes = minute.readAll();
    QByteArray info = bytes.left(layout->audioStart);
    const QByteArray audio = bytes.mid(layout->audioStart);
    const int repeats = 180;
    const quint32 frames = static_cast<quint32>(layout->infoFrames * repeats);
    const qsizetype tag = info.indexOf("Info");
    for (int i = 0; i < 4; ++i)
        info[tag + 8 + i] = static_cast<char>((frames >> (24 - 8 * i)) & 0xFF);
    const QString longPath = folder + "/three-hours.mp3";
    QFile out(longPath);
    out.open(QIODevice::WriteOnly);
    out.write(info);
    for (int i = 0; i < repeats; ++i)
        out.write(audio);
    out.close();

    std::vector<double> times;
    int count = 0;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer timer;
        timer.start();
        CodecAudioFile file;
        file.Open(longPath, 0, 1);
        count = file.SampleCount();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("open a 3-hour MP3 (%lld MB) and read SampleCount %d (%.1f h): median %.2f ms, "
                "worst %.2f ms (target < 50 ms)\n",
                static_cast<long long>(QFileInfo(longPath).size() / 1024 / 1024), count,
                count / double(rate) / 3600.0, times[times.size() / 2], times.back());
    (void)all;
}

void captureAllocationBenchmark() {
    pulse::PulseAudioRecord record;
    if (record.DeviceCount() < 1) {
        std::printf("capture allocations: skipped, no sound server\n");
        return;
    }
    record.SelectDevice(1);
    record.SelectSource(record.SourceCount());
    record.SetSourceSelected(true);
    record.SetFormat(44100, 2);
    record.SetBlockSize(44100);
    record.SetSoundActivation(true);
    record.SetAttackLevel(-30);
    record.SetReleaseLevel(-30);
    record.SetReleaseTime(100);
    record.Start();
    // Let the stream settle, then count over five seconds of capture.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const long before = g_otherThreadAllocations.load();
    const qint64 samplesBefore = record.CurrentSamples();
    timer.restart();
    while (timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const long allocations = g_otherThreadAllocations.load() - before;
    std::printf("capture: %lld frames in 5 s, C++ allocations on the sound server's thread: %ld "
                "(target 0)\n",
                static_cast<long long>(record.CurrentSamples() - samplesBefore), allocations);
    record.Stop();
}

} // namespace

int main(int argc, char** argv) {
    g_mainThread = std::this_thread::get_id();
    QCoreApplication application(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    encodeBenchmark(folder);
    openBenchmark(folder);
    captureAllocationBenchmark();
    return 0;
}
