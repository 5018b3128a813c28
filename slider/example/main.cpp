// A volume control made of tamlet's slider: drag the thumb or use the keys, the label follows.
// Run with --check to have it move the thumb itself and end with 0 when the slider answered.
#include <tamlet/mavSlider.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("tamlet example"));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(&window);
    auto* slider = new tamlet::mavSlider(&window);
    slider->setOrientation(tamlet::mavSlider::Horizontal);
    slider->resize(200, 16);
    slider->setMinimumSize(200, 16);
    slider->setMax(100);
    slider->setAccessibleName(QStringLiteral("Volume"));
    layout->addWidget(label);
    layout->addWidget(slider);

    QObject::connect(slider, &tamlet::mavSlider::ValueChanged, label,
                     [slider, label] { label->setText(QString::number(slider->Value())); });
    slider->setValue(25);
    window.show();

    if (QCoreApplication::arguments().contains(QStringLiteral("--check"))) {
        // A press at the far right end of the rail takes the thumb there: Max.
        slider->MouseDownAt(tamlet::mavSlider::kLeftButton, 0, slider->width() - 1, 8);
        slider->MouseUpAt(tamlet::mavSlider::kLeftButton, 0, slider->width() - 1, 8);
        const bool dragged = label->text() == QStringLiteral("100") && slider->Value() == 100 &&
                             !slider->surface().isNull();
        // Page Down takes a tenth of the range off.
        QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(slider, &pageDown);
        const bool keyed = label->text() == QStringLiteral("90");
        // A screen reader sees a slider with its name and value, and can set it.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(slider);
        QAccessibleValueInterface* value = face ? face->valueInterface() : nullptr;
        if (value)
            value->setCurrentValue(40);
        const bool accessible = value && face->role() == QAccessible::Slider &&
                                face->text(QAccessible::Name) == QStringLiteral("Volume") &&
                                label->text() == QStringLiteral("40");
        std::printf("tamlet example: value %d, label \"%s\"%s%s\n", slider->Value(),
                    qPrintable(label->text()), keyed ? "" : ", Page Down not taken",
                    accessible ? "" : ", no slider for screen readers");
        return dragged && keyed && accessible ? 0 : 1;
    }
    return QApplication::exec();
}
