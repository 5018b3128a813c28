#pragma once

#include "FileReader.h"

#include <QLibrary>
#include <QString>

#include <memory>

namespace sonvale {

// Opens audio files through the reader module, loading it on first use. The module sits in
// the program's library folder (lib/sonvale beside bin/, in the build tree as once
// installed). A module that is missing or does not fit is said once on the terminal, and
// every open fails cleanly instead.
class ReaderLoader {
public:
    // The one loader of the process: the module stays loaded while readers from it live.
    static ReaderLoader& instance();

    // nullptr with error set to an EngineError when the file or the module cannot be opened.
    std::unique_ptr<FileReader> open(const QString& path, EngineError& error);
    // Why the module could not be used; empty while it is loaded or not yet asked for.
    QString problem() const { return m_problem; }

    // Where the module is looked for (tests point it elsewhere); forgets a loaded module.
    static QString defaultModulePath();
    void setModulePath(const QString& path);

private:
    bool load();

    QString m_path;
    QLibrary m_library;
    reader_module::OpenFunction m_open = nullptr;
    bool m_tried = false;
    QString m_problem;
};

} // namespace sonvale
