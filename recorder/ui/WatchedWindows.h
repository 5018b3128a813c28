#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace sonvale {

// Whether any of a few windows is on the screen (shown and not minimised), told each time
// that changes. What only the eye reads, such as the level meter, can rest meanwhile.
class WatchedWindows final : public QObject {
    Q_OBJECT
public:
    std::function<void(bool seen)> changed;

    void watch(QWidget& window);
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    std::vector<QPointer<QWidget>> m_windows;
    bool m_seen = true;
};

} // namespace sonvale
