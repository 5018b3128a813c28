#pragma once

#include "ports/AudioDisplay.h"

#include <QWidget>

namespace sonvale {

// The live sound display: the points of the latest sound drawn as one wave line.
class AudioDisplayWidget final : public QWidget, public AudioDisplay2 {
    Q_OBJECT
public:
    explicit AudioDisplayWidget(QWidget* parent = nullptr);

    int PointCount() const override { return m_pointCount; }
    void SetPointCount(int points) override;
    void DrawArray(const DisplayData& data) override;

    const DisplayData& shownData() const { return m_data; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_pointCount = 256;
    DisplayData m_data;
};

} // namespace sonvale
