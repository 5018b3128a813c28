#include "SndfileWriter.h"

#include "engine/AudioEngine.h"

#include <sndfile.h>

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace sonvale {

void SndfileWriter::Closer::operator()(sf_private_tag* file) const {
    sf_close(file);
}

SndfileWriter::~SndfileWriter() {
    finish();
}

namespace {

void setTags(SNDFILE* file, const FileTags& tags) {
    // Vorbis comments (Ogg, FLAC, Opus) are UTF-8 by definition; WAV's LIST INFO names no
    // encoding, and UTF-8 is what readers here expect.
    const std::pair<int, QString> texts[] = {
        {SF_STR_TITLE, tags.title},
        {SF_STR_DATE, tags.start.isValid()
                          ? tags.start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                          : QString()},
        {SF_STR_COMMENT, tags.input},
        {SF_STR_SOFTWARE, tags.encoder},
    };
    for (const auto& [kind, text] : texts) {
        if (!text.isEmpty())
            sf_set_string(file, kind, text.toUtf8().constData()); // a tag refused is no loss
    }
}

} // namespace

bool SndfileWriter::open(const QString& path, SF_INFO& info, const FileTags& tags,
                         EngineError& error) {
    error = EngineError::kCannotCreate;
    if (!sf_format_check(&info))
        return false;
    const QByteArray name = QFile::encodeName(path);
    // Made exclusively, so another program's file of that name is never written over; read
    // access too, because libsndfile rewrites the header at the start.
    const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        if (errno == EEXIST)
            error = EngineError::kAlreadyExists;
        return false;
    }
    // libsndfile owns the descriptor from here, and closes it when the open fails too.
    m_file.reset(sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE));
    if (!m_file) {
        ::unlink(name.constData()); // made just now by us, and empty
        return false;
    }
    setTags(m_file.get(), tags);
    m_rate = info.samplerate;
    m_channels = info.channels;
    error = EngineError::kNone;
    return true;
}

bool SndfileWriter::write(const std::int16_t* samples, std::size_t count) {
    if (m_failed || !m_file)
        return false;
    const auto frames = static_cast<sf_count_t>(count / static_cast<std::size_t>(m_channels));
    if (frames == 0)
        return true;
    if (!mayWrite(frames) || sf_writef_short(m_file.get(), samples, frames) != frames) {
        m_failed = true;
        return false;
    }
    m_frames += frames;
    return true;
}

bool SndfileWriter::finish() {
    if (!m_file)
        return !m_failed;
    // sf_close writes the final header (or the last Ogg page) and reports whether it could.
    if (sf_close(m_file.release()) != 0)
        m_failed = true;
    return !m_failed;
}

} // namespace sonvale
