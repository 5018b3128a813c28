#pragma once

#include <QWidget>

class QLabel;

namespace korvet {

// Resets the recorder's saved window position and says so. The two values are written while
// the window is being made, before it is shown.
class KorvetWindow final : public QWidget {
    Q_OBJECT
public:
    explicit KorvetWindow(const QString& settingsPath, QWidget* parent = nullptr);

    bool resetSucceeded() const { return m_succeeded; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool writePositions(const QString& settingsPath);
    void fitToOuterSize();

    QLabel* m_label = nullptr;
    bool m_succeeded = false;
};

} // namespace korvet
