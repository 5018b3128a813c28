#pragma once

#include "ports/AudioDisplay.h"
#include "ports/ControlIds.h"

#include <QPoint>
#include <QString>

#include <optional>

namespace sonvale {

// What the recorder's logic does to the main window; its controls by their typed ids.
class MainView {
public:
    virtual ~MainView() = default;

    virtual void setText(MainControl control, const QString& text) = 0;
    virtual QString text(MainControl control) const = 0;
    virtual void setVisible(MainControl control, bool visible) = 0;
    virtual void setEnabled(MainControl control, bool enabled) = 0;

    // Window position in 1/1440 inch.
    virtual void moveToTwips(int top, int left) = 0;
    // Top-left corner (x = left, y = top) in 1/1440 inch while the window is in its normal
    // state; nullopt while it is minimised or maximised.
    virtual std::optional<QPoint> normalPositionTwips() const = 0;

    virtual AudioDisplay2& display() = 0;
    virtual void setPlayPosition(int value) = 0;
    // All the window's tips, or none; the minimise button's tip says where it leads.
    virtual void setToolTipsShown(bool shown, bool minimiseToTray) = 0;
    // Asks the window to close; the close goes through the usual close request.
    virtual void requestClose() = 0;
    // A few words for the user on the recording file name line at start-up, with the whole
    // story as its tool-tip; the first recording's name replaces them.
    virtual void showStartupNotice(const QString& text, const QString& detail) = 0;
};

} // namespace sonvale
