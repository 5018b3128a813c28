#pragma once

#include "ports/ScheduleView.h"

#include <QObject>

class QGroupBox;
class QWidget;

namespace sonvale {

class Schedule;

// The controls of the options dialog's frame "Set Scheduled Recording" (fraAutoRec), made
// inside the frame it is given, with their actions going to the schedule's logic. It belongs
// to the frame and goes with it.
class ScheduleFrame final : public QObject, public ScheduleView {
    Q_OBJECT
public:
    // The frame's size the controls are laid out for.
    static constexpr int kWidth = 258;
    static constexpr int kHeight = 236;

    ScheduleFrame(QGroupBox& frame, Schedule& logic);
    ~ScheduleFrame() override;

    // The dialog's load of the frame: every control from the program's state.
    void load();

    void setText(const QString& control, const QString& text) override;
    void setVisible(const QString& control, bool visible) override;
    void setEnabled(const QString& control, bool enabled) override;
    void setChecked(const QString& option) override;
    void select(const QString& list, int index) override;
    QDate date() const override;
    void setDate(const QDate& date) override;

private:
    void buildControls();
    void connectActions();
    QWidget* control(const QString& name) const;

    QGroupBox& m_frame;
    Schedule& m_logic;
};

} // namespace sonvale
