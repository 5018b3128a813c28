#include "AudioDisplayWidget.h"

#include <QPainter>
#include <QPolygonF>

namespace sonvale {

AudioDisplayWidget::AudioDisplayWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AudioDisplayWidget::SetPointCount(int points) {
    m_pointCount = std::max(points, 0);
}

void AudioDisplayWidget::DrawArray(const DisplayData& data) {
    // A silent input sends the same flat line ten times a second: painting it again would
    // cost the window and the display server for nothing.
    if (data == m_data)
        return;
    m_data = data;
    // Nobody sees a hidden or minimised window; it shows the newest sound when it comes back.
    if (isVisible() && !(window()->windowState() & Qt::WindowMinimized))
        update();
}

void AudioDisplayWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 128));
    const double middle = height() / 2.0;
    painter.setPen(QColor(40, 40, 170));
    painter.drawLine(QPointF(0, middle), QPointF(width(), middle));
    if (m_data.size() < 2)
        return;
    QPolygonF wave;
    wave.reserve(static_cast<qsizetype>(m_data.size()));
    const double step = static_cast<double>(width() - 1) / static_cast<double>(m_data.size() - 1);
    const double scale = (height() / 2.0 - 1.0) / 32768.0;
    for (size_t i = 0; i < m_data.size(); ++i)
        wave << QPointF(static_cast<double>(i) * step, middle - m_data[i] * scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 255, 160), 1.0));
    painter.drawPolyline(wave);
}

} // namespace sonvale
