/*
 * Copies an open file in 1 MiB chunks, so memory use stays small whatever its length.
 */
#include "RecordFiles.h"

namespace sonvale {

bool copyContent(QFile& from, const QString& to) {
    QFile target(to);
    if (!from.seek(0) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    bool ok = true;
    while (ok && !from.atEnd()) {
        const QByteArray chunk = from.read(kChunk);
        // An empty read before the end counts as an error; otherwise the loop could spin forever.
        ok = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    ok = ok && target.flush();
    target.close();
    if (!ok)
        target.remove();
    return ok;
}

} // namespace sonvale
