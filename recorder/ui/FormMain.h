#pragma once

#include "ports/MainView.h"
#include "ports/PlayerView.h"
#include "ui/ControlTable.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

class QAbstractButton;

namespace tamlet {
class mavSlider;
}

namespace sonvale {

class AudioDisplayWidget;

// The main window: every control named as the logic addresses it. It holds no behaviour of
// its own; whoever composes the program connects its buttons and answers its close requests.
class FormMain final : public QWidget, public MainView, public PlayerView {
    Q_OBJECT
public:
    explicit FormMain(QWidget* parent = nullptr);

    // The picture button of that name; a missing name stops the program (a wiring fault).
    QAbstractButton* button(const char* name) const;
    QAbstractButton* button(MainControl id) const { return m_controls.as<QAbstractButton>(id); }
    // The position slider mavSlider1.
    tamlet::mavSlider* positionSlider() const;

    // Each button the user clicks runs its action; every one of them must have one.
    void reportActs(const ControlActions<MainControl>& actions);

    // Above all ordinary windows, or one of them; position and size stay.
    void setTopMost(bool topMost);
    bool isTopMost() const;

    // Runs after the window state changed (minimised, restored).
    std::function<void()> windowStateChanged;
    // Asked on every close request; false refuses it.
    std::function<bool()> queryUnload;
    // Runs once a close request has been granted, before the window goes.
    std::function<void()> unload;
    // Runs once, from the event loop, after the window's face was first painted.
    std::function<void()> firstPainted;

    // A control of the window by its id.
    QWidget* control(MainControl control) const { return m_controls.widget(control); }
    void setText(MainControl control, const QString& text) override;
    QString text(MainControl control) const override;
    void setVisible(MainControl control, bool visible) override;
    void setEnabled(MainControl control, bool enabled) override;
    void moveToTwips(int top, int left) override;
    std::optional<QPoint> normalPositionTwips() const override;
    AudioDisplay2& display() override;
    void setPlayPosition(int value) override;
    void setToolTipsShown(bool shown, bool minimiseToTray) override;
    void requestClose() override;
    void showStartupNotice(const QString& text, const QString& detail) override;

    int sliderValue() const override;
    int sliderMax() const override;
    void setSliderMax(int max) override;

    using QWidget::setEnabled;
    using QWidget::setVisible;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    // A hidden button whose Alt accelerator clicks the given picture button, but only while
    // that button is enabled.
    void addAccelerator(const char* name, const char* caption, Qt::Key key,
                        QAbstractButton* target);
    // Tab goes along the transport row first; the focus starts on Record.
    void orderTabs();
    // Renders the background and cuts the window to its outline for the current screen.
    void applySkin();

    AudioDisplayWidget* m_display = nullptr;
    // The hidden accelerator buttons' parent, never shown.
    QWidget* m_accelerators = nullptr;
    tamlet::mavSlider* m_slider = nullptr;
    QImage m_background;
    bool m_painted = false;
    // The native window whose screen changes the skin follows; a change of the window's
    // flags replaces it.
    QPointer<QWindow> m_screenWatch;
    ControlTable<MainControl> m_controls;
};

} // namespace sonvale
