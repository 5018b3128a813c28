/*
 * Lets a test act as the user of the options dialog and read back what the logic did to it. Each
 * control is a record in one map keyed by its name, which the logic reaches through the
 * OptionsView calls and the test through control(). Building the rig loads the settings and
 * creates the logic, but the logic gets the view only in load(), so a test adjusts state() between
 * the two. After that, the user methods change the map first and then call changed(), so the logic
 * finds the new value in place.
 */
#pragma once

// The options logic on the simulated sound card with a dialog made of plain values: no
// widgets. Controls behave as the real dialog's do: options of a group exclude each other,
// sliders hold their ranges, lists select nothing past their end.

#include "TestHarness.h"
#include "options/RecordSettings.h"
#include "state/SettingsStore.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace sonvale::test {

struct FakeOptionsView final : OptionsView {
    struct Control {
        QStringList entries;
        int index = -1;
        bool checked = false;
        QString text;
        int caret = 0;
        int value = 0;
        int minimum = 0;
        int maximum = 0;
        bool enabled = true;
        bool visible = true;
    };
    // Mutable because the const getters look controls up through at(), which may have to insert
    // one.
    mutable std::map<QString, Control> controls;
    bool minimised = false;
    bool hidden = false;
    // Must be set before setRecordVolume() is called, since calling an empty std::function throws;
    // the rig's constructor sets it.
    std::function<void(int)> recordVolumeSet; // the dialog routes this to the logic

    FakeOptionsView() {
        slider("slRecVol", 0, 65535, 0);
        slider("slProgRecLvl", 0, 91, 0);
        slider("slAttackDB", -91, 0, -91);
        slider("slReleaseDB", -91, 0, -91);
        slider("slReleaseMS", 1, 30, 1);
        controls["lblAttackDB"].text = "-91";
        controls["lblReleaseDB"].text = "-91";
        controls["lblReleaseMS"].text = "0.1";
        controls["cmbMP3vbrRate"].visible = false;
        controls["cmbOPUSqual"].visible = false;
        for (const char* panel :
             {"picSetWMA", "picSetOGG", "picSetWAV", "picSetFLAC", "picSetOPUS"})
            controls[panel].visible = false;
    }
    // Stores the value unclamped, so a starting value has to lie within its range. A slider never
    // set up here keeps the range 0 to 0, and setSliderValue() then holds it at 0.
    void slider(const char* name, int minimum, int maximum, int value) {
        Control& c = controls[name];
        c.minimum = minimum;
        c.maximum = maximum;
        c.value = value;
    }
    // A name not seen before gets a default control: enabled, visible, unchecked, nothing
    // selected. A misspelt name therefore reads as a blank control and raises no error.
    Control& at(const QString& name) const { return controls[name]; }

    // Gives the whole group, the option itself included, or an empty list for a control that
    // excludes no other, such as a plain check box.
    static QStringList groupOf(const QString& option) {
        static const QList<QStringList> groups{
            {"optMP3", "optWMA", "optOGG", "optWAV", "optFLAC", "optOPUS"},
            {"optAddDateTime", "optAddNum"},
            {"optSpecify", "optUnlimited"},
            {"optPreviewLvl", "optAutoSetLvl"},
            {"optSilNewFile", "optSilRemvSil"},
            {"optLimit0", "optLimit1", "optLimit2", "optLimit3", "optLimit4", "optLimit5"}};
        for (const QStringList& group : groups)
            if (group.contains(option))
                return group;
        return {};
    }

    int recordVolume() const override { return at("slRecVol").value; }
    void setRecordVolume(int volume) override { recordVolumeSet(volume); }
    // Kept exactly as given, not held to the slider's 0 to 91 as setSliderValue() would.
    void setLevelMeter(int level) override { at("slProgRecLvl").value = level; }
    void setOutFileText(const QString&) override {}
    void fillList(OptionsControl list, const QStringList& entries) override {
        at(nameOf(list)).entries = entries;
        // New entries drop the old selection, so the logic has to select again after each fill.
        at(nameOf(list)).index = -1;
    }
    int listCount(OptionsControl list) const override { return at(nameOf(list)).entries.size(); }
    int listIndex(OptionsControl list) const override { return at(nameOf(list)).index; }
    QString listText(OptionsControl list) const override {
        // With nothing selected the index is -1, for which value() gives an empty string.
        return at(nameOf(list)).entries.value(at(nameOf(list)).index);
    }
    void setListIndex(OptionsControl list, int index) override {
        // With three entries, 2 is selected, while 3 or -1 leaves nothing selected.
        at(nameOf(list)).index = index >= 0 && index < at(nameOf(list)).entries.size() ? index : -1;
    }
    bool isChecked(OptionsControl control) const override { return at(nameOf(control)).checked; }
    void setChecked(OptionsControl control, bool checked) override {
        // The group is cleared before the option is set because the group contains the option too.
        // Unchecking touches only the control itself, so a group can end up with none chosen.
        if (checked)
            for (const QString& other : groupOf(nameOf(control)))
                at(other).checked = false;
        at(nameOf(control)).checked = checked;
    }
    QString text(OptionsControl control) const override { return at(nameOf(control)).text; }
    void setText(OptionsControl control, const QString& text) override {
        at(nameOf(control)).text = text;
        // Setting text moves the caret to the end, so logic that rewrites a box during typing must
        // call setCaret() afterwards to keep the user's place.
        at(nameOf(control)).caret = text.size();
    }
    int caret(OptionsControl box) const override { return at(nameOf(box)).caret; }
    void setCaret(OptionsControl box, int position) override { at(nameOf(box)).caret = position; }
    int sliderValue(OptionsControl slider) const override { return at(nameOf(slider)).value; }
    void setSliderValue(OptionsControl slider, int value) override {
        Control& c = at(nameOf(slider));
        // For slProgRecLvl, 120 becomes 91; for slAttackDB, 5 becomes 0.
        c.value = std::clamp(value, c.minimum, c.maximum);
    }
    void setEnabled(OptionsControl control, bool enabled) override {
        at(nameOf(control)).enabled = enabled;
    }
    void setVisible(OptionsControl control, bool visible) override {
        at(nameOf(control)).visible = visible;
    }
    void setOutPath(const QString& folder) override { at("lblOutPath").text = folder; }
    void minimise() override { minimised = true; }
    void hideDialog() override { hidden = true; }
};

// A desktop whose programs start or not, as the test says; it remembers what was asked.
struct ProgramDesktop final : Desktop {
    bool starts = true;
    QStringList asked;
    bool openFile(const QString&) override { return true; }
    bool startFirstProgram(const QStringList& programs) override {
        // Holds only the latest request, and is filled in even when the start is set to fail.
        asked = programs;
        return starts;
    }
};

// A folder chooser that answers what the test set and remembers its titles.
struct FolderDialogs final : FileDialogs {
    std::optional<QString> answer; // nullopt: the user cancels
    QStringList titles;
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&,
                                    const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const QString& title, const QString&) override {
        titles << title;
        return answer;
    }
};

// The options logic with every seam faked, loaded from the state the test prepares.
struct OptionsRig {
    QTemporaryDir folder;
    FakeClock clock;
    CollectingMessages messages;
    FakeDisk disk;
    ProgramDesktop desktop;
    ManualTimers timers;
    FolderDialogs files;
    MemoryStore store;
    FakeSleepGuard sleep;
    sim::SimEngine sim;
    // Built from the members above, which must stay declared before it because members are
    // initialised in that order.
    RecorderContext ctx{Platform{clock, messages, disk, desktop, timers, files, sleep}, store};
    FakeOptionsView view;
    // Declared last so that it is destroyed first, while the context and the view still exist.
    std::unique_ptr<RecordSettings> settings;

    OptionsRig() {
        disk.home = folder.path() + QLatin1Char('/');
        ctx.engine = sim.create();
        sim.record->devices =
            sim::oneCard({QStringLiteral("Microphone"), QStringLiteral("Line In")});
        loadSettings(ctx.state, store, {disk.home, QStringLiteral("12/13/2023")});
        settings = std::make_unique<RecordSettings>(ctx);
        view.recordVolumeSet = [this](int volume) {
            settings->controls().setSlider(OptionsControl::slRecVol, volume);
        };
    }
    RecorderState& state() { return ctx.state; }
    void load() { settings->Load(view); }
    // The user's change: the control takes the value, then its action runs.
    void userSelects(const char* list, int index) {
        view.setListIndex(idNamed<OptionsControl>(list), index);
        settings->changed(idNamed<OptionsControl>(list));
    }
    void userChooses(const char* option) {
        view.setChecked(idNamed<OptionsControl>(option), true);
        settings->changed(idNamed<OptionsControl>(option));
    }
    void userTicks(const char* box, bool ticked) {
        view.setChecked(idNamed<OptionsControl>(box), ticked);
        settings->changed(idNamed<OptionsControl>(box));
    }
    void userTypes(const char* box, const QString& text, int caret) {
        // Written directly instead of through setText(), which would put the caret at the end; a
        // test can thus type in the middle of a text.
        view.at(box).text = text;
        view.at(box).caret = caret;
        settings->changed(idNamed<OptionsControl>(box));
    }
    FakeOptionsView::Control& control(const char* name) { return view.at(name); }
};

} // namespace sonvale::test
