#pragma once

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

    // The dialog's controls by name (their objectNames). These setters change a control
    // without running its action: the options logic decides when an action runs, so a change
    // made by code acts exactly like the user's.
    virtual void fillList(const QString& list, const QStringList& entries) = 0;
    virtual int listCount(const QString& list) const = 0;
    // -1: no entry selected.
    virtual int listIndex(const QString& list) const = 0;
    virtual QString listText(const QString& list) const = 0;
    virtual void setListIndex(const QString& list, int index) = 0;
    // Check boxes and option buttons; choosing an option clears the others of its group.
    virtual bool isChecked(const QString& control) const = 0;
    virtual void setChecked(const QString& control, bool checked) = 0;
    // Text boxes and labels.
    virtual QString text(const QString& control) const = 0;
    virtual void setText(const QString& control, const QString& text) = 0;
    virtual int caret(const QString& box) const = 0;
    virtual void setCaret(const QString& box, int position) = 0;
    virtual int sliderValue(const QString& slider) const = 0;
    virtual void setSliderValue(const QString& slider, int value) = 0;
    virtual void setEnabled(const QString& control, bool enabled) = 0;
    virtual void setVisible(const QString& control, bool visible) = 0;
    // The output folder label lblOutPath: its caption, then its width held between the
    // narrowest and the widest the row allows.
    virtual void setOutPath(const QString& folder) = 0;

    virtual void minimise() = 0;
    virtual void hideDialog() = 0;
};

} // namespace sonvale
