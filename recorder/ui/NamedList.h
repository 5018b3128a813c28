#pragma once

#include <QComboBox>

namespace sonvale {

// A drop-down list that screen readers know by its own name, its chosen entry being its
// value. Qt's own combo box tells AT-SPI its current entry as its name ("0", "PM"), whatever
// name it was given; this one is seen as "Start hour" with the value "0".
class NamedList final : public QComboBox {
    Q_OBJECT
public:
    explicit NamedList(QWidget* parent = nullptr);
};

} // namespace sonvale
