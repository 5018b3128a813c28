/*
 * Loads the module that reads audio files when one is first opened, then hands out readers made by
 * its exported open function. Each open() passes through load(), which resolves two symbols,
 * checks the interface version and keeps the function pointer. The outcome, good or bad, is
 * remembered until setModulePath() clears it.
 */
#include "ReaderLoader.h"

#include "engine/AudioEngine.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace sonvale {

ReaderLoader& ReaderLoader::instance() {
    static ReaderLoader loader;
    return loader;
}

QString ReaderLoader::defaultModulePath() {
    // The folder is fixed relative to the program, never taken from the environment.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/") +
                           QStringLiteral(SONVALE_READER_MODULE_DIR) +
                           QStringLiteral("/sonvale-reader.so"));
}

void ReaderLoader::setModulePath(const QString& path) {
    // A module that is already loaded stays mapped: readers made from it may still live.
    m_path = path;
    m_open = nullptr;
    // Cleared too, so the next open() tries the new path even after an earlier failure.
    m_tried = false;
    m_problem.clear();
}

bool ReaderLoader::load() {
    // A failed attempt is not repeated: later opens return false here without printing the message
    // again.
    if (m_open || m_tried)
        return m_open != nullptr;
    m_tried = true;
    if (m_path.isEmpty())
        m_path = defaultModulePath();
    // A QLibrary going out of scope does not unload its library, so m_open stays valid after this
    // returns.
    QLibrary library(m_path);
    if (!library.load()) {
        m_problem = QStringLiteral("the audio file reader (%1) could not be loaded: %2")
                        .arg(m_path, library.errorString());
    } else {
        const auto version = reinterpret_cast<reader_module::VersionFunction>(
            library.resolve(reader_module::kVersionSymbol));
        const auto open = reinterpret_cast<reader_module::OpenFunction>(
            library.resolve(reader_module::kOpenSymbol));
        // Both symbols must have resolved before version() is called.
        if (!version || !open || version() != reader_module::kInterfaceVersion)
            m_problem =
                QStringLiteral("the audio file reader (%1) does not fit this program").arg(m_path);
        else
            m_open = open;
    }
    if (!m_open) {
        std::fprintf(stderr, "sonvale: %s; audio files cannot be played.\n", qPrintable(m_problem));
        return false;
    }
    return true;
}

std::unique_ptr<FileReader> ReaderLoader::open(const QString& path, EngineError& error) {
    if (!load()) {
        error = EngineError::kCannotOpen;
        return nullptr;
    }
    error = EngineError::kNone;
    return std::unique_ptr<FileReader>(m_open(path, error));
}

} // namespace sonvale
