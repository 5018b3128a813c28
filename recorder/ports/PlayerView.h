#pragma once

namespace sonvale {

// The position slider mavSlider1 as the player reads it: Min is 0, Max the open file's length
// in samples, Value the play position. Value is set through MainView::setPlayPosition.
class PlayerView {
public:
    virtual ~PlayerView() = default;
    virtual int sliderValue() const = 0;
    virtual int sliderMax() const = 0;
    // Values below 1 are ignored: the slider needs Max above its Min of 0.
    virtual void setSliderMax(int max) = 0;
};

} // namespace sonvale
