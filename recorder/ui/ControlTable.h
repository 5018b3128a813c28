#pragma once

#include "Controls.h"
#include "Guarded.h"
#include "ports/ControlIds.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QWidget>

#include <array>

namespace sonvale {

// A window's controls by their typed ids: the one way all three views reach their
// controls. Every id is found once, when the window is made, so a control missing from the
// window (or spelt otherwise there) stops the program at start-up with its name.
template <typename Id> class ControlTable {
public:
    // Whether setting a control's text tells the control's own listeners: the options dialog
    // runs its actions from its controls' signals, so code's changes there stay quiet.
    enum class Signals { Sent, Held };

    void attach(const QObject& root, Signals textSignals = Signals::Sent) {
        m_textSignals = textSignals;
        const auto& names = ControlNames<Id>::kNames;
        for (std::size_t i = 0; i < names.size(); ++i)
            m_controls[i] = requireChild<QWidget>(&root, QString::fromLatin1(names[i]));
    }

    QWidget* widget(Id id) const { return m_controls[indexOf(id)]; }
    // The control as the kind it must be; another kind is a wiring fault, named.
    template <typename Control> Control* as(Id id) const {
        auto* control = qobject_cast<Control*>(widget(id));
        if (!control)
            qFatal("The control \"%s\" is not of the expected kind", qPrintable(nameOf(id)));
        return control;
    }

    // Sets a caption without running the control's action. Labels keep a caption they
    // already show: displays set several times a second mostly repeat it, and each change
    // costs an accessibility event and a repaint. A read-only box shows the start of a long
    // text (its tip shows all of it).
    void setText(Id id, const QString& text) const {
        QWidget* control = widget(id);
        const QSignalBlocker quiet(m_textSignals == Signals::Held ? control : nullptr);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            if (label->text() != text)
                label->setText(text);
        } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
            box->setText(text);
            if (box->isReadOnly())
                box->setCursorPosition(0);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setText(text);
        }
    }
    QString text(Id id) const {
        QWidget* control = widget(id);
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->text();
        if (auto* box = qobject_cast<QLineEdit*>(control))
            return box->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return button->text();
        return {};
    }
    // The user's act on the control (its `signal`) runs the control's action; a control
    // that reports acts without an action is a wiring fault, found here with its name.
    template <typename Control, typename Signal>
    void reportAct(Id id, Signal signal, const ControlActions<Id>& actions,
                   const QObject* receiver) const {
        actions.requireActionFor(id);
        QObject::connect(
            as<Control>(id), signal, receiver,
            guarded(ControlNames<Id>::kNames[indexOf(id)], [&actions, id] { actions.run(id); }));
    }

    void setVisible(Id id, bool visible) const { widget(id)->setVisible(visible); }
    void setEnabled(Id id, bool enabled) const { widget(id)->setEnabled(enabled); }

private:
    std::array<QPointer<QWidget>, kControlCount<Id>> m_controls;
    Signals m_textSignals = Signals::Sent;
};

} // namespace sonvale
