#pragma once

#include "ports/ControlIds.h"

#include <QString>
#include <QStringList>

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
    // The file name box txtOutFile; setting it acts like a user's change.
    virtual void setOutFileText(const QString& text) = 0;

    // The dialog's controls by their typed ids. These setters change a control
    // without running its action: the options logic decides when an action runs, so a change
    // made by code acts exactly like the user's.
    virtual void fillList(OptionsControl list, const QStringList& entries) = 0;
    virtual int listCount(OptionsControl list) const = 0;
    // -1: no entry selected.
    virtual int listIndex(OptionsControl list) const = 0;
    virtual QString listText(OptionsControl list) const = 0;
    virtual void setListIndex(OptionsControl list, int index) = 0;
    // Check boxes and option buttons; choosing an option clears the others of its group.
    virtual bool isChecked(OptionsControl control) const = 0;
    virtual void setChecked(OptionsControl control, bool checked) = 0;
    // Text boxes and labels.
    virtual QString text(OptionsControl control) const = 0;
    virtual void setText(OptionsControl control, const QString& text) = 0;
    virtual int caret(OptionsControl box) const = 0;
    virtual void setCaret(OptionsControl box, int position) = 0;
    virtual int sliderValue(OptionsControl slider) const = 0;
    virtual void setSliderValue(OptionsControl slider, int value) = 0;
    virtual void setEnabled(OptionsControl control, bool enabled) = 0;
    virtual void setVisible(OptionsControl control, bool visible) = 0;
    // The output folder label lblOutPath: its caption, then its width held between the
    // narrowest and the widest the row allows.
    virtual void setOutPath(const QString& folder) = 0;

    virtual void minimise() = 0;
    virtual void hideDialog() = 0;
};

} // namespace sonvale
