#include "PictureButton.h"

#include "DialogKeys.h"
#include "SvgArt.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace sonvale {

PictureButton::PictureButton(const QString& artwork, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), m_artwork(artwork) {
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(accessibleName);
    setAttribute(Qt::WA_Hover);
    // The window's background shows around the rounded corners.
    setAttribute(Qt::WA_NoSystemBackground);
}

QSize PictureButton::sizeHint() const {
    return svgart::image(m_artwork, 1).size();
}

QString PictureButton::stateName() const {
    QString state;
    if (!isEnabled())
        state = QStringLiteral("-disabled");
    else if (isDown())
        state = QStringLiteral("-pressed");
    else if (underMouse())
        state = QStringLiteral("-hover");
    // Indicators and buttons drawn the same in every state have one picture only.
    if (!state.isEmpty() && svgart::exists(m_artwork + state))
        return m_artwork + state;
    return m_artwork;
}

void PictureButton::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    if (ratio != m_cacheRatio) {
        m_cache.clear();
        m_cacheRatio = ratio;
    }
    const QString name = stateName();
    auto found = m_cache.find(name);
    if (found == m_cache.end())
        found = m_cache.insert(name, svgart::pixmap(name, ratio));
    QPainter painter(this);
    painter.drawPixmap(0, 0, *found);
    if (hasFocus()) {
        // Light and dark dots, seen on the dark skin and on the light buttons alike.
        const QRect frame = rect().adjusted(0, 0, -1, -1);
        painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
        painter.drawRect(frame);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(frame);
    }
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    if (isEnabled())
        emit mouseButtonPressed(event->button());
    QAbstractButton::mousePressEvent(event);
    // A press on a button is the button's, whatever mouse button it was: it must not reach
    // a panel below that would take it as the start of a window move.
    event->accept();
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    // Enter presses it as Space does: the window has no default button to take it.
    if (isPlainEnter(*event) && isEnabled()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PictureButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace sonvale
