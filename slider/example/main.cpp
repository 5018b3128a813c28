// A volume control made of tamlet's slider: drag the thumb, the label follows.
// Run with --check to have it move the thumb itself and end with 0 when the slider answered.
#include <tamlet/mavSlider.h>

#include <QApplication>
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
        const bool answered = label->text() == QStringLiteral("100") && slider->Value() == 100 &&
                              !slider->surface().isNull();
        std::printf("tamlet example: value %d, label \"%s\"\n", slider->Value(),
                    qPrintable(label->text()));
        return answered ? 0 : 1;
    }
    return QApplication::exec();
}
