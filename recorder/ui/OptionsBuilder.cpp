/*
 * Makes the options dialog's controls in two steps: placed() names and positions them, and
 * reportUserChange() connects those the user can change to the one handler. Frames, panels and
 * labels stop after the first step. The object name doubles as the key to the control's id, so it
 * must be one the options logic knows. The connections hold a pointer to the builder, which
 * therefore has to stay where it is for as long as the controls can send signals.
 */
#include "OptionsBuilder.h"

#include "Guarded.h"
#include "NamedList.h"

#include <tamlet/mavSlider.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace sonvale {

namespace {

// Returns the control with its own type, so that it can be made and placed in one expression. A
// null name leaves it unnamed, as for labels nobody looks up.
template <typename Control> Control* placed(Control* control, const char* name, QRect place) {
    if (name)
        control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
}

} // namespace

// Defined here and not in the header, so only this file's methods can use it. The handler takes no
// arguments, so what a signal carries, such as the index of activated, is dropped and the receiver
// learns only which control changed.
template <typename Control, typename Signal>
void OptionsBuilder::reportUserChange(Control* control, const char* name, Signal signal) {
    // A name the options logic does not know would report changes nobody hears.
    const std::optional<OptionsControl> id =
        controlNamed<OptionsControl>(QString::fromLatin1(name));
    // qFatal ends the program, so a wrong name shows as soon as the dialog is built, and the id
    // below always has a value.
    if (!id)
        qFatal("The options dialog's control \"%s\" is unknown to the options logic", name);
    m_reporting.push_back(*id);
    QObject::connect(control, signal, control,
                     guarded(name, [this, changed = *id] { m_userChanged(changed); }));
}

QGroupBox* OptionsBuilder::frame(QWidget* parent, const char* name, const QString& caption,
                                 QRect place) {
    return placed(new QGroupBox(caption, parent), name, place); // owned by the parent
}

QWidget* OptionsBuilder::panel(QWidget* parent, const char* name, QRect place) {
    return placed(new QWidget(parent), name, place);
}

QLabel* OptionsBuilder::label(QWidget* parent, const QString& text, QRect place, const char* name) {
    return placed(new QLabel(text, parent), name, place);
}

// Filled with the Base colour and sunken, it looks like an entry field but only shows text.
QLabel* OptionsBuilder::boxLabel(QWidget* parent, const char* name, const QString& text,
                                 QRect place) {
    QLabel* shown = label(parent, text, place, name);
    shown->setFrameShape(QFrame::Panel);
    shown->setFrameShadow(QFrame::Sunken);
    shown->setAlignment(Qt::AlignCenter);
    shown->setAutoFillBackground(true);
    shown->setBackgroundRole(QPalette::Base);
    return shown;
}

QComboBox* OptionsBuilder::list(QWidget* parent, const char* name, QRect place) {
    auto* box = placed(new NamedList(parent), name, place);
    box->setEditable(false);
    box->setMaxVisibleItems(16);
    // activated is sent for the user's choice, even of the same entry again, but not when code
    // sets the current index; filling in the dialog therefore reports nothing.
    reportUserChange(box, name, &QComboBox::activated);
    return box;
}

QRadioButton* OptionsBuilder::option(QWidget* parent, const char* name, const QString& text,
                                     QRect place) {
    auto* option = placed(new QRadioButton(text, parent), name, place);
    // With toggled, a change of choice would be reported twice, by the option going off and by the
    // one coming on; clicked comes only from the one pressed.
    reportUserChange(option, name, &QRadioButton::clicked);
    return option;
}

QRadioButton* OptionsBuilder::pictureOption(QWidget* parent, const char* name,
                                            const char* labelName, const QString& caption,
                                            QPoint place) {
    QRadioButton* choice = option(parent, name, QString(), QRect(place, QSize(18, 18)));
    // Its caption is a label of its own: without a name, screen readers would call it by
    // its frame's.
    choice->setAccessibleName(caption);
    // For a place of (20, 50) the button covers x from 20 to 37 and the caption starts at (39,
    // 51), leaving one pixel between them.
    auto* text = new OptionCaption(caption, *choice, parent); // owned by the parent
    text->setObjectName(QString::fromLatin1(labelName));
    text->move(place + QPoint(19, 1));
    text->adjustSize();
    return choice;
}

QCheckBox* OptionsBuilder::check(QWidget* parent, const char* name, const QString& text,
                                 QRect place) {
    auto* box = placed(new QCheckBox(text, parent), name, place);
    reportUserChange(box, name, &QCheckBox::clicked);
    return box;
}

QPushButton* OptionsBuilder::button(QWidget* parent, const char* name, const QString& text,
                                    QRect place) {
    auto* button = placed(new QPushButton(text, parent), name, place);
    // Otherwise a QDialog could press this button on Enter. Focus by Tab only means that a click
    // leaves the focus where it was.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    reportUserChange(button, name, &QPushButton::clicked);
    return button;
}

QLineEdit* OptionsBuilder::textBox(QWidget* parent, const char* name, QRect place) {
    auto* box = placed(new QLineEdit(parent), name, place);
    // textEdited, unlike textChanged, stays silent when code calls setText.
    reportUserChange(box, name, &QLineEdit::textEdited);
    return box;
}

tamlet::mavSlider* OptionsBuilder::slider(QWidget* parent, const char* name, int minimum,
                                          int maximum, QRect place) {
    auto* slider = placed(new tamlet::mavSlider(parent), name, place);
    // The order keeps the lower bound under the upper one at every step, given minimum below
    // maximum. From 0..10 to 20..40 the maximum goes first, by way of 0..40; from 0..10 to -5..5
    // the minimum does, by way of -5..10.
    if (minimum >= slider->Max()) {
        slider->setMax(maximum);
        slider->setMin(minimum);
    } else {
        slider->setMin(minimum);
        slider->setMax(maximum);
    }
    slider->Resize();
    // Connected last, so signals sent while the range is being set reach no handler.
    reportUserChange(slider, name, &tamlet::mavSlider::ValueChanged);
    return slider;
}

OptionCaption::OptionCaption(const QString& text, QRadioButton& option, QWidget* parent)
    : QLabel(text, parent), m_option(option) {}

// Acts on release inside the label, so the user can still slide off to cancel. click() makes the
// option send clicked, which reports the change; setChecked would not.
void OptionCaption::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_option.isEnabled())
        m_option.click();
    QLabel::mouseReleaseEvent(event);
}

} // namespace sonvale
