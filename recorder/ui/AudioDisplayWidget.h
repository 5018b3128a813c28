#pragma once

#include "ports/AudioDisplay.h"

#include <QPixmap>
#include <QPointer>
#include <QPolygonF>
#include <QWidget>

#include <vector>

namespace sonvale {

// The live sound display: the points of the latest sound drawn as one wave line, with guide
// lines over it.
class AudioDisplayWidget final : public QWidget, public AudioDisplay2 {
    Q_OBJECT
public:
    explicit AudioDisplayWidget(QWidget* parent = nullptr);

    int PointCount() const override { return m_pointCount; }
    void SetPointCount(int points) override;
    void DrawArray(const DisplayData& data) override;

    // A child panel that marks a guide line: the display draws it in the panel's place and
    // colour, over the wave, and the panel itself stays hidden. As a widget of its own each
    // guide was one more widget repainted with every frame of the wave.
    void addGuide(QWidget* panel);

    const DisplayData& shownData() const { return m_data; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The rows a wave of these points covers, with the line's width; empty for no wave.
    QRect waveArea(const DisplayData& data) const;
    const QPixmap& background();

    int m_pointCount = 256;
    DisplayData m_data;
    // Where the shown wave lies: a new one repaints that and its own rows, not the whole
    // display (a quiet input moves only a few rows around the middle line).
    QRect m_waveArea;
    std::vector<QPointer<QWidget>> m_guides;
    // What every frame starts from, made once for the size and pixel ratio it was made at.
    QPixmap m_background;
    QPolygonF m_wave;
};

} // namespace sonvale
