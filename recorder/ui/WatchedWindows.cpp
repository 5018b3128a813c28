/*
 * Filters the events of the watched windows and reports through changed only when the combined
 * answer flips.
 */
#include "WatchedWindows.h"

#include "Guarded.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace sonvale {

// Checks at once: m_seen starts true, so a first window still hidden reports false here.
void WatchedWindows::watch(QWidget& window) {
    m_windows.emplace_back(&window);
    window.installEventFilter(this);
    update();
}

bool WatchedWindows::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        runGuarded("Window shown or hidden", [this] { update(); });
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WatchedWindows::update() {
    const bool seen =
        std::any_of(m_windows.begin(), m_windows.end(), [](const QPointer<QWidget>& w) {
            // A deleted window leaves a null pointer and counts as unseen.
            return w && w->isVisible() && !(w->windowState() & Qt::WindowMinimized);
        });
    if (seen == m_seen)
        return;
    // Stored before the call, so seen() already agrees inside the callback.
    m_seen = seen;
    if (changed)
        changed(seen);
}

} // namespace sonvale
