// The yardstick for the recorder's start-up: a bare Qt window of the same build, shown at
// once. Run by bench/light_bench.sh.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(360, 340);
    window.show();
    return QApplication::exec();
}
