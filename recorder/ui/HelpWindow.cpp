/*
 * Builds small tool windows that free themselves on closing, with the About window as the concrete
 * one. The base class sets the flags, the grey ground and the keys; the derived constructor places
 * fixed contents and names its default button. Escape, the button and the close box all end in
 * closeEvent, the one place where the owner's callback runs.
 */
#include "HelpWindow.h"

#include "DialogKeys.h"

#include "Guarded.h"
#include "SvgArt.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace sonvale {

namespace {

const QColor kLightGrey(224, 224, 224);

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* widget = new QLabel(text, parent); // owned by the window
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent) {
    // A tool window stays off the task bar; on top while open.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // Qt deletes the window after an accepted close, so it must be made with new, and an owner has
    // to drop its pointer when closed runs.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kLightGrey);
    setPalette(grey);
}

// Accepting comes first, so the window goes even when the callback throws. The deletion is
// deferred, so the object still exists while closed runs; an empty closed is skipped.
void HelpWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closed)
        runGuarded("Help window closed", [this] { closed(); });
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (isPlainEscape(*event)) {
        event->accept();
        close();
        return;
    }
    if (isPlainEnter(*event)) {
        event->accept();
        pressFocusedOr(*this, m_default);
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::setDefaultButton(QPushButton* button) {
    // Kept because a plain QWidget, unlike a QDialog, does not pass Enter on to a default button;
    // keyPressEvent does it with this pointer, which is null until now.
    m_default = button;
    button->setDefault(true);
    button->setFocus(Qt::OtherFocusReason);
}

FormAbout::FormAbout(QWidget* parent) : HelpWindow(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(300, 230);

    QLabel* hint = label(this, "Label5", QStringLiteral("( Right Click the ? button for Help )"),
                         {10, 10, 280, 20});
    hint->setAlignment(Qt::AlignCenter);
    QFont bold = hint->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    hint->setFont(bold);

    QLabel* picture = label(this, "Image1", QString(), {14, 40, 124, 124});
    picture->setFrameShape(QFrame::Box);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(svgart::pixmap(QStringLiteral("about"), devicePixelRatioF()));
    picture->setAccessibleName(QStringLiteral("The recorder"));

    QLabel* name = label(this, "lblProgram",
                         QStringLiteral("<b>FREE Tirel Recorder</b><br>sonvale %1<br><br>"
                                        "A sound recorder for Linux.")
                             .arg(QStringLiteral(SONVALE_VERSION)),
                         {150, 40, 140, 124});
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* close = new QPushButton(QStringLiteral("Close"), this); // owned by the window
    close->setObjectName(QStringLiteral("cmdOKabout"));
    close->setGeometry(200, 190, 88, 28);
    // The local variable close hides the method of that name, hence the explicit this.
    connect(close, &QPushButton::clicked, this, guarded("cmdOKabout", [this] { this->close(); }));
    setDefaultButton(close);
    // Needs the fixed size set above. For an available area of 1920 by 1040 at the origin the
    // centres are (959, 519) and (149, 114), so the window goes to (810, 405).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace sonvale
