#pragma once

#include <QAccessibleWidget>

namespace tamlet {

class mavSlider;

// What a screen reader sees of a slider: role Slider with its value, range and step. A value
// set through it is a user's move.
class SliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(mavSlider* slider);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    mavSlider* slider() const;
};

// Registers the slider's interface with Qt once per process; every slider calls it.
void installSliderAccessibility();

} // namespace tamlet
