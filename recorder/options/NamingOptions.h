#pragma once

#include "OptionsControls.h"
#include "ports/RecorderContext.h"

namespace sonvale {

// The recordings' base name, date-time or number, and the output folder.
class NamingOptions {
public:
    NamingOptions(RecorderContext& context, OptionsControls& controls);

    void load();
    // The user's folder choice; empty when cancelled.
    QString BrowseForFolder(const QString& title);

    // The base name as the file name box leaves it: the characters a name cannot hold gone,
    // then the leading blanks. The caret moves with the text before it.
    struct Cleaned {
        QString text;
        int caret;
    };
    static Cleaned cleanName(const QString& text, int caret);

private:
    void txtOutFile_Change();
    void cmdSelectLocation_Click();

    RecorderContext& m_ctx;
    OptionsControls& m_controls;
};

} // namespace sonvale
