#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

class QLabel;

namespace korvet {

// Resets the recorder's saved window position and says so. The two values are written while
// the window is being made, before it is shown.
class KorvetWindow final : public QWidget {
    Q_OBJECT
public:
    // On Wayland (`desktopPlacesWindows`) the position is still reset, for the recorder's
    // starts under X11, and the message says that the desktop places the window there.
    explicit KorvetWindow(const QString& settingsPath, bool desktopPlacesWindows = onWayland(),
                          QWidget* parent = nullptr);

    static bool onWayland();

    bool resetSucceeded() const { return m_succeeded; }

signals:
    // The user closed the window: Korvet's work is done.
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool writePositions(const QString& settingsPath);
    QMargins frame() const;
    void fitToFrame();
    void fitLabel(int clientWidth);

    QLabel* m_label = nullptr;
    bool m_succeeded = false;
    // The frame the window was last sized for; the window manager tells it only once it has
    // framed the window, after the first show.
    std::optional<QMargins> m_sizedFor;
};

// Resets the positions, shows the window and runs until the user closes it.
int run(const QString& settingsPath);

} // namespace korvet
