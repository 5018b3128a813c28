#include "SliderAccessible.h"

#include "tamlet/mavSlider.h"

#include <cmath>

namespace tamlet {

namespace {

QAccessibleInterface* sliderInterface(const QString& className, QObject* object) {
    // Asked once per class up the hierarchy: answering for mavSlider's own name serves its
    // subclasses too.
    if (className != QLatin1String(mavSlider::staticMetaObject.className()))
        return nullptr;
    auto* slider = qobject_cast<mavSlider*>(object);
    // Qt's cache of interfaces owns it and deletes it with the slider.
    return slider ? new SliderAccessible(slider) : nullptr;
}

} // namespace

void installSliderAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&sliderInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

SliderAccessible::SliderAccessible(mavSlider* slider)
    : QAccessibleWidget(slider, QAccessible::Slider) {}

mavSlider* SliderAccessible::slider() const {
    return static_cast<mavSlider*>(object());
}

void* SliderAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State SliderAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Enabled False leaves the look alone but takes no moves: a display, not a control.
    if (!slider()->Enabled())
        state.readOnly = true;
    return state;
}

QVariant SliderAccessible::currentValue() const {
    return slider()->Value();
}

void SliderAccessible::setCurrentValue(const QVariant& value) {
    // Tools send doubles (AT-SPI's value is one); anything else that is not a finite number
    // changes nothing.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return;
    const mavSlider& s = *slider();
    const double whole = std::nearbyint(number); // an exact half to the even neighbour
    const double within = whole > s.Max() ? s.Max() : whole < s.Min() ? s.Min() : whole;
    slider()->moveByUser(static_cast<qint64>(within));
}

QVariant SliderAccessible::maximumValue() const {
    return slider()->Max();
}

QVariant SliderAccessible::minimumValue() const {
    return slider()->Min();
}

QVariant SliderAccessible::minimumStepSize() const {
    return slider()->smallStep();
}

} // namespace tamlet
