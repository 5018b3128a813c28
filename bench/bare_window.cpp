// The yardsticks for the recorder's start-up: a bare Qt window of the same build, shown at
// once; with --text it shows one line of text, and so pays for the fonts as any window
// with words on it does. Run by bench/light_bench.sh.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(360, 340);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* line = new QLabel(QStringLiteral("Recording Length: 0:00:00"), &window);
        line->move(10, 10);
    }
    window.show();
    return QApplication::exec();
}
