/*
 * Inline factories that hand back a control ready to use, most of them built on named() and then
 * given text, alignment and colours. A palette is copied from the widget, changed in the roles
 * that matter and set back, so its other colours stay as they were. The returned pointers are
 * borrowed: the parent deletes the widgets. ElidedLabel does its own painting and answers its own
 * tip events.
 */
#pragma once

// How the main window's kinds of controls are made: each named as the program addresses it
// and placed at its place on the background picture.

#include "PictureButton.h"
#include "WindowSkin.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace sonvale::mainparts {

inline const QColor kInfoScreenBlue(0, 0, 128);
inline const QColor kLightText(192, 192, 255);

// W needs a constructor that can be called with the parent alone. The geometry is relative to that
// parent.
template <typename W> W* named(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new W(parent); // owned by parent
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// Does not go through named(), since the button's constructor also wants its artwork and
// accessible name. The artwork is a base name, to which PictureButton adds the state, as in
// "-hover".
inline PictureButton* pictureButton(QWidget* parent, const char* name, QRect geometry,
                                    const char* artwork, const char* accessibleName) {
    auto* button = new PictureButton(QString::fromLatin1(artwork),
                                     QString::fromUtf8(accessibleName), parent); // owned
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    return button;
}

// An indicator: a picture button nobody can press.
inline PictureButton* indicator(QWidget* parent, const char* name, QRect geometry,
                                const char* artwork, const char* accessibleName) {
    PictureButton* lamp = pictureButton(parent, name, geometry, artwork, accessibleName);
    // A disabled button looks for its "-disabled" picture first and falls back to the plain one,
    // so a lamp keeps its normal look only if its artwork has no such picture.
    lamp->setEnabled(false);
    return lamp;
}

inline DragPanel* dragPanel(QWidget* parent, const char* name, QRect geometry) {
    return named<DragPanel>(parent, name, geometry);
}

inline QLabel* infoLabel(QWidget* parent, const char* name, QRect geometry, const QString& text,
                         Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = named<QLabel>(parent, name, geometry);
    label->setText(text);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    // Set without a colour group, the colour holds for the active, inactive and disabled states
    // alike.
    palette.setColor(QPalette::WindowText, kLightText);
    label->setPalette(palette);
    return label;
}

// A one-line label that cuts what does not fit with an ellipsis and tells the whole text as
// its tip; its text stays whole for whoever reads it.
class ElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's painting altogether, so a frame, picture or rich text would not be drawn.
    // The cut is worked out anew at each paint: in a label 200 pixels wide a text of 150 is drawn
    // whole, one of 260 is shortened to fit.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        painter.drawText(area, static_cast<int>(alignment()),
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
    // The tip appears whether or not the text was cut, and takes the place of one set with
    // setToolTip. An empty label is left to QLabel.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::ToolTip || text().isEmpty())
            return QLabel::event(event);
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), QLatin1Char(' ') + text() + QLatin1Char(' '), this);
        return true;
    }
};

inline QWidget* panel(QWidget* parent, const char* name, QRect geometry, const QColor& colour) {
    auto* widget = named<QWidget>(parent, name, geometry);
    // Without this a plain child widget would not paint its Window colour and the parent would
    // show through.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    return widget;
}

// Takes no text, unlike infoLabel: the caller sets it later, and the label shortens it when
// painting.
inline ElidedLabel* elidedInfoLabel(QWidget* parent, const char* name, QRect geometry,
                                    Qt::Alignment alignment) {
    auto* label = named<ElidedLabel>(parent, name, geometry);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLightText);
    label->setPalette(palette);
    return label;
}

inline QLineEdit* nameBox(QWidget* parent, const char* name, QRect geometry) {
    auto* box = named<QLineEdit>(parent, name, geometry);
    box->setReadOnly(true);
    box->setFrame(false);
    // Neither Tab nor a click gives it the focus; with the arrow cursor it passes for a display
    // and not an entry field.
    box->setFocusPolicy(Qt::NoFocus);
    box->setCursor(Qt::ArrowCursor);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, kInfoScreenBlue);
    palette.setColor(QPalette::Text, kLightText);
    box->setPalette(palette);
    return box;
}

} // namespace sonvale::mainparts
