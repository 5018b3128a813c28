#pragma once

#include "MainView.h"

#include <QWidget>

class QAbstractButton;

namespace sonvale {

class AudioDisplayWidget;
class Shell;
class Recorder;
class RecordMonitor;

// The main window: every control named as the logic addresses it. It holds no behaviour of
// its own beyond forwarding clicks and close requests to the logic.
class FormMain final : public QWidget, public MainView {
    Q_OBJECT
public:
    explicit FormMain(QWidget* parent = nullptr);

    // Connects the controls to the logic; call once before Load.
    void connectLogic(Shell& shell, Recorder& recorder, RecordMonitor& monitor);
    // What the Options button does.
    std::function<void()> showOptions;

    void setText(const QString& control, const QString& text) override;
    QString text(const QString& control) const override;
    void setVisible(const QString& control, bool visible) override;
    void setEnabled(const QString& control, bool enabled) override;
    void moveToTwips(int top, int left) override;
    std::optional<QPoint> normalPositionTwips() const override;
    AudioDisplay2& display() override;
    void setPlayPosition(int value) override;
    void setToolTipsShown(bool shown) override;
    void requestClose() override;

    using QWidget::setEnabled;
    using QWidget::setVisible;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* control(const QString& name) const;
    void buildControls();
    // A hidden button whose Alt accelerator clicks the given picture button, but only while
    // that button is enabled.
    void addAccelerator(const char* name, const char* caption, QAbstractButton* target, int index);

    Shell* m_shell = nullptr;
    AudioDisplayWidget* m_display = nullptr;
};

} // namespace sonvale
