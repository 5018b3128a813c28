#pragma once

#include "ControlTable.h"
#include "ports/ScheduleView.h"

#include <QObject>

class QGroupBox;
class QWidget;

namespace sonvale {

// The controls of the options dialog's frame "Set Scheduled Recording" (fraAutoRec), made
// inside the frame it is given. It reports what the user does by control, and belongs to the
// frame and goes with it.
class ScheduleFrame final : public QObject, public ScheduleView {
    Q_OBJECT
public:
    // The frame's size the controls are laid out for.
    static constexpr int kWidth = 258;
    static constexpr int kHeight = 236;

    explicit ScheduleFrame(QGroupBox& frame);

    // Each control the user acts on runs its action; every one of them must have one.
    void reportActs(const ControlActions<ScheduleControl>& actions);

    void setText(ScheduleControl control, const QString& text) override;
    void setVisible(ScheduleControl control, bool visible) override;
    void setEnabled(ScheduleControl control, bool enabled) override;
    void setChecked(ScheduleControl option) override;
    void select(ScheduleControl list, int index) override;
    int listIndex(ScheduleControl list) const override;
    QDate date() const override;
    void setDate(const QDate& date) override;

private:
    void buildControls();

    QGroupBox& m_frame;
    ControlTable<ScheduleControl> m_controls;
};

} // namespace sonvale
