#include "AudioDisplayWidget.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sonvale {

namespace {

const QColor kScreen(0, 0, 128);
const QColor kMiddleLine(40, 40, 170);
const QColor kWave(120, 255, 160);

} // namespace

AudioDisplayWidget::AudioDisplayWidget(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the widget first, so paintEvent has to fill all of it.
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
    const QRect changed = m_waveArea.united(waveArea(m_data));
    m_waveArea = waveArea(m_data);
    // Nobody sees a hidden or minimised window; it shows the newest sound when it comes back.
    if (isVisible() && !(window()->windowState() & Qt::WindowMinimized))
        update(changed);
}

QRect AudioDisplayWidget::waveArea(const DisplayData& data) const {
    if (data.size() < 2)
        return {};
    const auto [low, high] = std::minmax_element(data.begin(), data.end());
    const double middle = height() / 2.0;
    const double scale = (height() / 2.0 - 1.0) / 32768.0;
    // An antialiased line of width 1 touches the pixel rows on either side of its centre.
    const int top = static_cast<int>(std::floor(middle - *high * scale)) - 2;
    const int bottom = static_cast<int>(std::ceil(middle - *low * scale)) + 2;
    return QRect(0, top, width(), bottom - top + 1).intersected(rect());
}

void AudioDisplayWidget::addGuide(QWidget* panel) {
    panel->hide();
    m_guides.emplace_back(panel);
    update(panel->geometry());
}

const QPixmap& AudioDisplayWidget::background() {
    const qreal ratio = devicePixelRatioF();
    if (m_background.size() == size() * ratio && m_background.devicePixelRatio() == ratio)
        return m_background;
    m_background = QPixmap(size() * ratio);
    m_background.setDevicePixelRatio(ratio);
    QPainter painter(&m_background);
    painter.fillRect(rect(), kScreen);
    const double middle = height() / 2.0;
    painter.setPen(kMiddleLine);
    painter.drawLine(QPointF(0, middle), QPointF(width(), middle));
    return m_background;
}

void AudioDisplayWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, background());
    if (m_data.size() >= 2) {
        const double middle = height() / 2.0;
        const double step =
            static_cast<double>(width() - 1) / static_cast<double>(m_data.size() - 1);
        const double scale = (height() / 2.0 - 1.0) / 32768.0;
        m_wave.resize(static_cast<qsizetype>(m_data.size()));
        for (size_t i = 0; i < m_data.size(); ++i)
            m_wave[static_cast<qsizetype>(i)] =
                QPointF(static_cast<double>(i) * step, middle - m_data[i] * scale);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kWave, 1.0));
        painter.drawPolyline(m_wave);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    for (const QPointer<QWidget>& guide : m_guides) {
        if (guide)
            painter.fillRect(guide->geometry(), guide->palette().color(QPalette::Window));
    }
}

} // namespace sonvale
