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
    mutable std::map<QString, Control> controls;
    bool minimised = false;
    bool hidden = false;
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
        for (const char* panel : {"picSetWMA", "picSetOGG", "picSetWAV"})
            controls[panel].visible = false;
    }
    void slider(const char* name, int minimum, int maximum, int value) {
        Control& c = controls[name];
        c.minimum = minimum;
        c.maximum = maximum;
        c.value = value;
    }
    Control& at(const QString& name) const { return controls[name]; }

    static QStringList groupOf(const QString& option) {
        static const QList<QStringList> groups{
            {"optMP3", "optWMA", "optOGG", "optWAV"},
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
    void setLevelMeter(int level) override { at("slProgRecLvl").value = level; }
    void setOutFileText(const QString&) override {}
    void fillList(const QString& list, const QStringList& entries) override {
        at(list).entries = entries;
        at(list).index = -1;
    }
    int listCount(const QString& list) const override { return at(list).entries.size(); }
    int listIndex(const QString& list) const override { return at(list).index; }
    QString listText(const QString& list) const override {
        return at(list).entries.value(at(list).index);
    }
    void setListIndex(const QString& list, int index) override {
        at(list).index = index >= 0 && index < at(list).entries.size() ? index : -1;
    }
    bool isChecked(const QString& control) const override { return at(control).checked; }
    void setChecked(const QString& control, bool checked) override {
        if (checked)
            for (const QString& other : groupOf(control))
                at(other).checked = false;
        at(control).checked = checked;
    }
    QString text(const QString& control) const override { return at(control).text; }
    void setText(const QString& control, const QString& text) override {
        at(control).text = text;
        at(control).caret = text.size();
    }
    int caret(const QString& box) const override { return at(box).caret; }
    void setCaret(const QString& box, int position) override { at(box).caret = position; }
    int sliderValue(const QString& slider) const override { return at(slider).value; }
    void setSliderValue(const QString& slider, int value) override {
        Control& c = at(slider);
        c.value = std::clamp(value, c.minimum, c.maximum);
    }
    void setEnabled(const QString& control, bool enabled) override {
        at(control).enabled = enabled;
    }
    void setVisible(const QString& control, bool visible) override {
        at(control).visible = visible;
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
    RecorderContext ctx{Platform{clock, messages, disk, desktop, timers, files, sleep}, store};
    FakeOptionsView view;
    std::unique_ptr<RecordSettings> settings;

    OptionsRig() {
        disk.home = folder.path() + QLatin1Char('/');
        ctx.engine = sim.create();
        sim.record->devices =
            sim::oneCard({QStringLiteral("Microphone"), QStringLiteral("Line In")});
        loadSettings(ctx.state, store, {disk.home, QStringLiteral("12/13/2023")});
        settings = std::make_unique<RecordSettings>(ctx);
        view.recordVolumeSet = [this](int volume) {
            settings->controls().setSlider("slRecVol", volume);
        };
    }
    RecorderState& state() { return ctx.state; }
    void load() { settings->Load(view); }
    // The user's change: the control takes the value, then its action runs.
    void userSelects(const char* list, int index) {
        view.setListIndex(list, index);
        settings->changed(list);
    }
    void userChooses(const char* option) {
        view.setChecked(option, true);
        settings->changed(option);
    }
    void userTicks(const char* box, bool ticked) {
        view.setChecked(box, ticked);
        settings->changed(box);
    }
    void userTypes(const char* box, const QString& text, int caret) {
        view.at(box).text = text;
        view.at(box).caret = caret;
        settings->changed(box);
    }
    FakeOptionsView::Control& control(const char* name) { return view.at(name); }
};

} // namespace sonvale::test
