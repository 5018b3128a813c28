#pragma once

#include "ports/OptionsView.h"

#include <QString>

#include <functional>

namespace sonvale {

// The dialog's controls with their actions. A change made by code runs the control's action
// exactly when the user's change would: only when the value really changes.
class OptionsControls {
public:
    using Action = std::function<void()>;

    void attach(OptionsView& view) { m_view = &view; }
    bool attached() const { return m_view != nullptr; }
    OptionsView& view() const { return *m_view; }

    void on(OptionsControl control, Action action) { m_actions.on(control, std::move(action)); }
    // The user changed the control (or code did, through the functions below).
    void changed(OptionsControl control) const {
        m_actions.run(control);
        if (afterChange)
            afterChange();
    }
    // Runs after every change's action (the sound kept before Record follows the choices).
    std::function<void()> afterChange;
    // The dialog reports the user's changes of this control: something must act on them.
    void requireActionFor(OptionsControl control) const { m_actions.requireActionFor(control); }

    void select(OptionsControl list, int index) {
        if (!m_view)
            return; // before the dialog has loaded
        if (m_view->listIndex(list) == index)
            return;
        m_view->setListIndex(list, index);
        if (m_view->listIndex(list) == index) // an index past the end selects nothing
            changed(list);
    }
    // Option buttons act when chosen; clearing one runs nothing.
    void setOption(OptionsControl option, bool chosen) {
        if (!m_view)
            return; // before the dialog has loaded
        if (m_view->isChecked(option) == chosen)
            return;
        m_view->setChecked(option, chosen);
        if (chosen)
            changed(option);
    }
    void check(OptionsControl box, bool ticked) {
        update(box, ticked, &OptionsView::isChecked, &OptionsView::setChecked);
    }
    void setText(OptionsControl box, const QString& text) {
        update(box, text, &OptionsView::text, &OptionsView::setText);
    }
    void setSlider(OptionsControl slider, int value) {
        update(slider, value, &OptionsView::sliderValue, &OptionsView::setSliderValue);
    }

private:
    // Sets a control that differs from the value, and runs its action as a user's change would.
    template <typename Value, typename Get, typename Set>
    void update(OptionsControl control, const Value& value, Get get, Set set) {
        if (!m_view)
            return; // before the dialog has loaded
        if ((m_view->*get)(control) == value)
            return;
        (m_view->*set)(control, value);
        changed(control);
    }

    OptionsView* m_view = nullptr;
    ControlActions<OptionsControl> m_actions;
};

} // namespace sonvale
