#pragma once

#include <QString>

namespace sonvale {

// What the recorder's logic does to the options dialog while it is loaded (shown or not).
class OptionsView {
public:
    virtual ~OptionsView() = default;
    // The record volume slider slRecVol; setting it acts like a user's change.
    virtual int recordVolume() const = 0;
    virtual void setRecordVolume(int volume) = 0;
    // The level meter slProgRecLvl, 0..91.
    virtual void setLevelMeter(int level) = 0;
    // The file name box txtOutFile.
    virtual void setOutFileText(const QString& text) = 0;
};

} // namespace sonvale
