#pragma once

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace sonvale {

// Enter or Return (the keypad's Enter too) with no other modifier: the key that presses the
// focused button, or a window's default one.
inline bool isPlainEnter(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Escape alone: the key that leaves a dialog.
inline bool isPlainEscape(const QKeyEvent& event) {
    return event.key() == Qt::Key_Escape &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Enter as on every desktop dialog: presses the push button that has the focus in `window`,
// or else `fallback` (none: nothing); a disabled one is not pressed.
inline void pressFocusedOr(QWidget& window, QPushButton* fallback) {
    auto* focused = qobject_cast<QPushButton*>(window.focusWidget());
    QPushButton* pressed = focused && focused->isEnabled() ? focused : fallback;
    if (pressed && pressed->isEnabled())
        pressed->click();
}

} // namespace sonvale
