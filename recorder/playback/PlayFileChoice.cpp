/*
 * Supplies the fixed list of name filters for the player's file dialog, built once and shared by
 * its callers.
 */
#include "PlayFileChoice.h"

namespace sonvale::playFileChoice {

// Built on the first call and alive until the program ends, so callers may keep the reference. The
// "All files" entry must stay first, because the player passes the first one as the initial
// selection.
const QStringList& filters() {
    // "All files" is "*": on this platform "*.*" would hide files without an extension.
    static const QStringList kFilters = {
        QStringLiteral("All files (*)"),
        QStringLiteral("MP3 files (*.mp3)"),
        QStringLiteral("WAV files (*.wav)"),
        QStringLiteral("WMA files (*.wma)"),
        QStringLiteral("OGG files (*.ogg)"),
        QStringLiteral("FLAC files (*.flac)"),
        QStringLiteral("Opus files (*.opus)"),
        QStringLiteral("MPEG files (*.mp3 *.mp2 *.mp1 *.mpeg)"),
        QStringLiteral("MPPlus files (*.mpc *.mp+)"),
        QStringLiteral("AU files (*.au)"),
        QStringLiteral("AIF files (*.aif *.aiff)"),
        QStringLiteral("AVI files (*.avi)"),
        QStringLiteral("Raw files (*.raw *.pcm *.gsm *.adpcm)"),
        QStringLiteral("Dialogic ADPCM files (*.vox)"),
        QStringLiteral("DSS files (*.dss)"),
    };
    return kFilters;
}

} // namespace sonvale::playFileChoice
