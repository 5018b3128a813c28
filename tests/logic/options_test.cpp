// The options dialog's logic on a dialog of plain values: no widgets.

#include "OptionsRig.h"
#include "options/QualityTables.h"
#include "text/FormatText.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace sonvale;
using test::OptionsRig;

// Each case fills the state first and loads afterwards, because the load is what carries the state
// into the controls. The load also overrides some of it: the format, the new-file choice and the
// length change, while an unknown bitrate is left alone.
TEST(OptionsLoad, ListsSelectWhatTheStateHoldsAndTheLoadSetsItsFixedChoices) {
    struct Case {
        int rate;
        int channels;
        const char* rateShown; // nullptr: nothing selected
        int channelIndex;
    };
    // The settings file clamps MP3chan to 1..2; a state value outside still loads.
    for (const Case c : {Case{80000, 2, "   80", 0}, Case{8000, 1, "     8   Low", 1},
                         Case{320000, 2, " 320   Extreme", 0}, Case{12345, 3, nullptr, -1}}) {
        SCOPED_TRACE(c.rate);
        OptionsRig r;
        RecorderState& s = r.state();
        s.MP3rate = c.rate;
        s.MP3chan = c.channels;
        s.RecMode = "WMA"; // no WMA writer: such a setting records MP3
        s.CrNewFile = false;
        s.mUnlimited = true;
        s.mLenTotSec = 12;
        r.load();
        EXPECT_EQ(r.control("cmbMP3rate").index >= 0, c.rateShown != nullptr);
        if (c.rateShown) {
            EXPECT_EQ(r.view.listText(OptionsControl::cmbMP3rate), c.rateShown);
        }
        // The list has stereo first, so two channels give index 0 and one channel gives 1. Three
        // channels match no entry and leave -1.
        EXPECT_EQ(r.control("cmbMP3chan").index, c.channelIndex);
        EXPECT_EQ(s.MP3rate, c.rate); // nothing selected stores nothing
        EXPECT_EQ(s.RecMode, "MP3");
        EXPECT_TRUE(s.CrNewFile);
        // The 12 seconds put in above are replaced because mUnlimited is set; a stored length has
        // no effect in that mode.
        EXPECT_EQ(s.mLenTotSec, RecordSettings::kUnlimitedSeconds);
        for (const char* list : {"cmbManHrs", "cmbManMin", "cmbManSec"})
            EXPECT_FALSE(r.control(list).enabled) << list;
        EXPECT_TRUE(r.view.minimised);
        EXPECT_TRUE(r.control("picSetMP3").visible);
        // The loading flag must be down again after the load, as messages are held back while the
        // dialog loads.
        EXPECT_FALSE(r.settings->OptionsLoading());
    }
}

TEST(OptionsLoad, TheStoredFormatAndItsListsComeBack) {
    OptionsRig r;
    r.state().RecMode = "OGG";
    // The state holds the quality as a hundredfold of the level: 600 selects " Level   6", and the
    // estimate below is asked for with 6, not 600.
    r.state().OGGqual = 600;
    r.state().OGGchan = 1;
    r.load();
    EXPECT_EQ(r.state().RecMode, "OGG");
    EXPECT_TRUE(r.control("optOGG").checked);
    EXPECT_TRUE(r.control("picSetOGG").visible);
    EXPECT_FALSE(r.control("picSetMP3").visible);
    EXPECT_EQ(r.view.listText(OptionsControl::cmbOGGqual), " Level   6");
    EXPECT_EQ(r.control("cmbOGGchan").index, 1);
    EXPECT_EQ(r.state().OGGqual, 600);
    EXPECT_EQ(r.control("lblRecDiskSpace").text, oggDiskPerMinute(6, 1));
}

// Goes through FLAC and then Opus in one dialog, so the second half also shows that choosing
// another format hides the old panel and keeps the old format's choices for the next load.
TEST(Quality, FlacAndOpusAreChosenWithTheirListsAndComeBackAtTheNextLoad) {
    OptionsRig r;
    r.load();
    r.userChooses("optFLAC");
    EXPECT_EQ(r.state().RecMode, "FLAC");
    EXPECT_TRUE(r.control("picSetFLAC").visible);
    EXPECT_FALSE(r.control("picSetMP3").visible);
    r.userSelects("cmbFLACrate", 2);
    r.userSelects("cmbFLACchan", 1);
    r.userSelects("cmbFLACbits", 1);
    // For the compression level the list index is the level itself, unlike the rate list, where
    // index 2 stands for 22050 Hz.
    r.userSelects("cmbFLAClevel", 8);
    EXPECT_EQ(r.state().FLACrate, 22050);
    EXPECT_EQ(r.state().FLACchan, 1);
    EXPECT_EQ(r.state().FLACbits, 24);
    EXPECT_EQ(r.state().FLAClevel, 8);
    EXPECT_EQ(r.control("lblRecDiskSpace").text, flacDiskPerMinute(22050, 1));
    EXPECT_EQ(quality::settingsCaption(r.state()), "FLAC - 22050 Hz - 24 Bit - Mono");
    EXPECT_EQ(r.state().WavRate, 44100); // WAV keeps its own

    r.userChooses("optOPUS");
    EXPECT_EQ(r.state().RecMode, "OPUS");
    EXPECT_TRUE(r.control("picSetOPUS").visible);
    EXPECT_FALSE(r.control("picSetFLAC").visible);
    EXPECT_EQ(r.view.listText(OptionsControl::cmbOPUSmode), "By Bitrate");
    EXPECT_TRUE(r.control("cmbOPUSrate").visible);
    EXPECT_FALSE(r.control("cmbOPUSqual").visible);
    // Index 7 is the 32 Kbps entry. One minute at that rate does not depend on the channel count,
    // so opusDiskPerMinute takes the bitrate alone.
    r.userSelects("cmbOPUSrate", 7);
    r.userSelects("cmbOPUSchan", 1);
    EXPECT_EQ(r.state().OPUSrate, 32000);
    EXPECT_EQ(r.state().OPUSchan, 1);
    EXPECT_EQ(r.control("lblRecDiskSpace").text, opusDiskPerMinute(32000));
    EXPECT_EQ(quality::settingsCaption(r.state()), "OPUS - 32 Kbps - Mono");
    // By quality: the other list, and the level's bits for the one channel.
    r.userSelects("cmbOPUSmode", 1);
    EXPECT_EQ(r.state().OPUSmode, 1);
    EXPECT_FALSE(r.control("cmbOPUSrate").visible);
    EXPECT_TRUE(r.control("cmbOPUSqual").visible);
    // List positions and levels differ here: position 2 stores 8. With one channel that level is
    // estimated at 64000 bits per second, although OPUSrate still holds 32000.
    r.userSelects("cmbOPUSqual", 2); // level 8
    EXPECT_EQ(r.state().OPUSqual, 8);
    EXPECT_EQ(r.control("lblRecDiskSpace").text, opusDiskPerMinute(64000));
    EXPECT_EQ(quality::settingsCaption(r.state()), "OPUS - Level 8 - Mono");

    // The next showing of the dialog: Opus chosen, its lists as they were, FLAC's too.
    r.load();
    EXPECT_TRUE(r.control("optOPUS").checked);
    EXPECT_TRUE(r.control("picSetOPUS").visible);
    EXPECT_EQ(r.control("cmbOPUSmode").index, 1);
    EXPECT_TRUE(r.control("cmbOPUSqual").visible);
    EXPECT_FALSE(r.control("cmbOPUSrate").visible);
    EXPECT_EQ(r.view.listText(OptionsControl::cmbOPUSqual), " Level   8");
    EXPECT_EQ(r.view.listText(OptionsControl::cmbOPUSrate), "   32 Kbps - Voice");
    EXPECT_EQ(r.control("cmbOPUSchan").index, 1);
    EXPECT_EQ(r.control("cmbFLAClevel").index, 8);
    EXPECT_EQ(r.control("cmbFLACbits").index, 1);
    EXPECT_EQ(r.state().OPUSrate, 32000);
    EXPECT_EQ(r.state().FLACrate, 22050);
    // The estimate follows the mode in force: quality level 8 gives 64000, not the 32000 still
    // stored for bitrate mode.
    EXPECT_EQ(r.control("lblRecDiskSpace").text, opusDiskPerMinute(64000));
}

TEST(OptionsLoad, AStoredVariableBitrateComesBackAsItWasChosen) {
    struct Case {
        int stored;
        int shown; // a quality outside 0..9 shows the default, "Tirel (CD)"
        const char* estimate;
    };
    // The qualities 10 and -1 lie just outside the list, and both fall back to index 3. Unlike an
    // unknown constant bitrate, which stays in the state unselected, the fallback is also written
    // back, so list, state and estimate agree.
    for (const Case c : {Case{6, 6, "1,040  KB (estimated)"}, Case{0, 0, "1,274  KB (estimated)"},
                         Case{9, 9, "1,022  KB (estimated)"}, Case{10, 3, "1,116  KB (estimated)"},
                         Case{-1, 3, "1,116  KB (estimated)"}}) {
        SCOPED_TRACE(c.stored);
        OptionsRig r;
        r.state().MP3useVbr = true;
        r.state().MP3vbrQual = c.stored;
        r.load();
        EXPECT_EQ(r.control("cmbUseVbrCbr").index, 1);
        EXPECT_EQ(r.control("cmbMP3vbrRate").index, c.shown);
        EXPECT_EQ(r.state().MP3vbrQual, c.shown);
        EXPECT_EQ(r.control("Label22").text, "Variable Bitrate - Quality");
        EXPECT_FALSE(r.control("cmbMP3rate").visible);
        EXPECT_TRUE(r.control("cmbMP3vbrRate").visible);
        EXPECT_TRUE(r.state().MP3useVbr);
        EXPECT_EQ(r.control("lblRecDiskSpace").text.toStdString(), c.estimate);
    }
}

TEST(ManualLength, SpecifyAndUnlimitedSwitchTheListsAndTheLength) {
    OptionsRig r;
    r.load();
    r.userChooses("optSpecify");
    EXPECT_TRUE(r.control("cmbManHrs").enabled);
    r.userSelects("cmbManHrs", 1);
    r.userSelects("cmbManMin", 30);
    r.userSelects("cmbManSec", 15);
    // 1 hour, 30 minutes and 15 seconds: 3600 + 1800 + 15 = 5415.
    EXPECT_EQ(r.state().mLenTotSec, 5415);
    EXPECT_TRUE(r.state().mSpecify);
    EXPECT_FALSE(r.state().mUnlimited);
    r.userChooses("optUnlimited");
    EXPECT_EQ(r.state().mLenTotSec, 77223853);
    EXPECT_FALSE(r.control("cmbManSec").enabled);
    // Choosing unlimited overwrites mLenTotSec but not the three lists, so going back computes
    // 5415 again from their selections.
    r.userChooses("optSpecify"); // the lists still hold the length
    EXPECT_EQ(r.state().mLenTotSec, 5415);
}

TEST(RecordVolume, PercentFollowsTheSliderAndTheServerGetsItOnReleaseOnly) {
    struct Case {
        int value;
        const char* percent;
    };
    // The cases sit on the edges of a step. 652 of 65535 is 0.9949 percent and shows 0, while 653
    // is 0.9964 and shows 1; 65531 is 99.9939 and shows 99, while 65532 is 99.9954 and shows 100.
    // The results fit rounding to two decimals and then dropping the fraction. Plain rounding
    // would already show 100 for 65531.
    for (const Case c : {Case{0, "0"}, Case{652, "0"}, Case{653, "1"}, Case{32768, "50"},
                         Case{65531, "99"}, Case{65532, "100"}, Case{65535, "100"}})
        EXPECT_EQ(DeviceOptions::percentText(c.value), c.percent) << c.value;

    OptionsRig r;
    r.load();
    // Zero gives the drag below a known starting volume, so a value sent too early would be
    // noticed.
    r.settings->controls().setSlider(OptionsControl::slRecVol, 0);
    EXPECT_EQ(r.sim.record->SourceVolume(), 0);
    DeviceOptions& devices = r.settings->devices();
    // From here until the release the slider counts as held: changes update the percent label but
    // are kept from the server.
    devices.slRecVol_MouseDown();
    for (const int value : {1000, 30000, 65535}) {
        r.view.setSliderValue(OptionsControl::slRecVol, value); // the thumb follows the mouse
        r.settings->changed(OptionsControl::slRecVol);
        EXPECT_EQ(r.control("lblVolPerc").text, DeviceOptions::percentText(value));
        EXPECT_EQ(r.sim.record->SourceVolume(), 0);
    }
    // The release sends the last position, 65535, once; the positions passed on the way never
    // reach the server.
    devices.slRecVol_MouseUp();
    EXPECT_EQ(r.sim.record->SourceVolume(), 65535);
    EXPECT_EQ(r.state().RecVol, 65535);
    // A change by code (the automatic level) goes to the server at once.
    r.view.setRecordVolume(40000);
    EXPECT_EQ(r.sim.record->SourceVolume(), 40000);
}

TEST(Quality, EstimatesAndCaptionsFollowTheMp3Choices) {
    struct Case {
        bool vbr;
        int rateIndex;
        int vbrIndex;
        int channelIndex;
        const char* estimate;
        const char* caption;
    };
    // The first two rows show that a constant bitrate costs the same in stereo and mono, while the
    // variable rows differ, 1,116 against 958. The expected figures are literals on purpose: 56
    // Kbps for a minute is about 410 KB by plain arithmetic, but the label shows 408, so a
    // computed expectation would not match.
    for (const Case c : {
             Case{false, 10, 3, 0, "408  KB (estimated)", "MP3 - CBR - 56 Kbps - Stereo"},
             Case{false, 10, 3, 1, "408  KB (estimated)", "MP3 - CBR - 56 Kbps - Mono"},
             Case{true, 8, 3, 0, "1,116  KB (estimated)", "MP3 - VBR - Tirel (CD) - Stereo"},
             Case{true, 8, 3, 1, "958  KB (estimated)", "MP3 - VBR - Tirel (CD) - Mono"},
             Case{false, 3, 3, 0, "1,406  KB (estimated)", "MP3 - CBR - 192 Kbps - Stereo"},
             Case{false, 0, 3, 0, "2,343  KB (estimated)", "MP3 - CBR - 320 Kbps - Stereo"},
             Case{false, 16, 3, 0, "53  KB (estimated)", "MP3 - CBR - 8 Kbps - Stereo"},
         }) {
        SCOPED_TRACE(c.caption);
        OptionsRig r;
        r.load();
        r.userSelects("cmbMP3chan", c.channelIndex);
        r.userSelects("cmbMP3rate", c.rateIndex);
        r.userSelects("cmbUseVbrCbr", c.vbr ? 1 : 0);
        // The variable quality is selected last even in the constant cases. It must not disturb
        // the estimate or the caption while constant bitrate is in force.
        r.userSelects("cmbMP3vbrRate", c.vbrIndex);
        EXPECT_EQ(r.control("lblRecDiskSpace").text.toStdString(), c.estimate);
        EXPECT_EQ(quality::settingsCaption(r.state()), QString::fromLatin1(c.caption));
        EXPECT_EQ(r.state().MP3useVbr, c.vbr);
    }

    OptionsRig r;
    r.load();
    r.userSelects("cmbMP3rate", 10);
    // WMA: its panel to look at, the format in force still chosen and shown, and a word.
    r.userChooses("optWMA");
    EXPECT_TRUE(r.control("picSetWMA").visible);
    EXPECT_FALSE(r.control("picSetMP3").visible);
    EXPECT_EQ(r.state().RecMode, "MP3");
    // The refused choice is undone: the option button of the format in force is checked again,
    // although the WMA panel stays on view.
    EXPECT_FALSE(r.view.isChecked(OptionsControl::optWMA));
    EXPECT_TRUE(r.view.isChecked(OptionsControl::optMP3));
    // An assertion and not an expectation, because the next line indexes the first message and an
    // empty list would be read out of bounds.
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].text, QualityOptions::kNoWmaText.arg("MP3"));
    EXPECT_EQ(quality::settingsCaption(r.state()), "MP3 - CBR - 56 Kbps - Stereo");
    r.userChooses("optWAV");
    EXPECT_EQ(r.state().RecMode, "WAV");
    r.userSelects("cmbWavRate", 1);
    EXPECT_EQ(r.state().WavRate, 44100);
    EXPECT_EQ(r.control("lblRecDiskSpace").text, wavDiskPerMinute(44100, 2, 16));
    EXPECT_EQ(quality::settingsCaption(r.state()), "WAV - 44100 Hz - 16 Bit - Stereo");
    r.userChooses("optMP3");
    r.settings->changed(OptionsControl::cmdRestoreDefaults);
    EXPECT_EQ(r.state().MP3rate, 80000);
    EXPECT_EQ(r.state().MP3chan, 2);
    // Set directly in the state, since choosing WMA in the dialog leaves the format in force
    // unchanged and a load turns it into MP3.
    r.state().RecMode = "WMA"; // a format without a writer: neither routine changes anything
    // A marker text: if the routine wrote anything for this format, the word would be gone.
    r.state().DiskPerMinuteText = "kept";
    quality::UpdateDiskPerMinute(r.state());
    EXPECT_EQ(r.state().DiskPerMinuteText, "kept");
    EXPECT_EQ(quality::settingsCaption(r.state()), std::nullopt);
}

TEST(FileName, ForbiddenCharactersAndLeadingBlanksAndDotsGoAndTheCaretStays) {
    struct Case {
        const char* typed;
        int caret;
        const char* left;
        int caretAfter;
    };
    // The caret moves left by the number of characters removed before it. In the first case eight
    // of the twelve go, so 12 becomes 4; in "ab:cd" the one colon before position 3 goes, giving
    // 2; at position 0 nothing before it can go. Dots and blanks are dropped at the start alone,
    // so "Talk v2.0" stays whole.
    for (const Case c :
         {Case{"a/b:c*?\"<>|d", 12, "abcd", 4}, Case{"ab:cd", 3, "abcd", 2},
          Case{"  x/y", 5, "xy", 2}, Case{"a:b*c", 0, "abc", 0}, Case{"\\", 1, "", 0},
          Case{"Mein Lied", 4, "Mein Lied", 4}, Case{"..hidden", 8, "hidden", 6},
          Case{" . .x", 5, "x", 1}, Case{"Talk v2.0", 9, "Talk v2.0", 9}}) {
        SCOPED_TRACE(c.typed);
        OptionsRig r;
        r.load();
        r.userTypes("txtOutFile", QString::fromLatin1(c.typed), c.caret);
        EXPECT_EQ(r.control("txtOutFile").text, c.left);
        EXPECT_EQ(r.control("txtOutFile").caret, c.caretAfter);
        // The state receives the cleaned name, the same text that the box shows, not what was
        // typed.
        EXPECT_EQ(r.state().OutFileName, c.left);
    }
}

TEST(FileName, NamingOptionsAndTheChosenFolder) {
    OptionsRig r;
    r.load();
    r.userChooses("optAddNum");
    EXPECT_FALSE(r.state().AddDT);
    EXPECT_TRUE(r.state().AddNum);
    r.userChooses("optAddDateTime");
    EXPECT_TRUE(r.state().AddDT);
    EXPECT_FALSE(r.state().AddNum);

    const QString first = r.state().OutLoc;
    EXPECT_EQ(r.control("lblOutPath").text, first);
    struct Case {
        std::optional<QString> chosen;
        QString stored;
    };
    // The rows share one rig and build on each other. A folder gets a closing slash, the root
    // keeps its single one, and a blank at the end of a name belongs to the name. The last row is
    // a cancelled dialog, which must leave the folder of the row before.
    for (const Case& c :
         {Case{"/media/Music", "/media/Music/"}, Case{"/", "/"},
          Case{"/srv/Shows ", "/srv/Shows /"}, Case{std::nullopt, "/srv/Shows /"}}) {
        r.files.answer = c.chosen;
        r.disk.free = qint64(3) * 1024 * 1024;
        // A leftover count from recordings in the previous folder. It is expected back at 0 in
        // each row, the cancelled one included, together with a fresh reading of the free space.
        r.state().RecordedMB = 7;
        r.settings->changed(OptionsControl::cmdSelectLocation);
        EXPECT_EQ(r.state().OutLoc, c.stored);
        EXPECT_EQ(r.control("lblOutPath").text, c.stored);
        EXPECT_EQ(r.state().RecordedMB, 0);
        EXPECT_EQ(r.state().FreeBytes, qint64(3) * 1024 * 1024);
        // The button must be usable again after each dialog, or the next row could not open
        // another.
        EXPECT_TRUE(r.control("cmdSelectLocation").enabled);
    }
    EXPECT_EQ(r.files.titles.value(0), "Select Output Location");
}

// The box shows the number in force whatever text reaches it; the number changes only with
// digits.
TEST(CustomBoxes, ShowTheNumberInForceWhateverReachesThem) {
    // The steps run in order on one dialog, so a refused text is replaced by the number of an
    // earlier step: "+5" falls back to 99. An empty box may stay empty for the moment while 99
    // remains stored. Eleven digits are refused, as 12345678901 does not fit a 32-bit int, and
    // "07" is kept as typed but stored as 7.
    const struct {
        const char* box;
        const char* text; // what the box holds after the user's key, paste or deletion
        const char* shown;
        int stored;
    } steps[] = {
        {"txtCustMin", "45", "45", 45},
        {"txtCustMin", "45x", "45", 45},
        {"txtCustMin", "abc", "45", 45},
        {"txtCustMin", "99", "99", 99},
        {"txtCustMin", "", "", 99},
        {"txtCustMin", "+5", "99", 99},
        {"txtCustMin", "12345678901", "99", 99},
        {"txtCustMin", "0", "0", 0},
        {"txtCustMin", "07", "07", 7},
        {"txtCustMB", "29", "29", 29},
        {"txtCustMB", " 3", "29", 29},
    };
    OptionsRig r;
    r.load();
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.box << " \"" << step.text << "\"");
        const QString text = QString::fromLatin1(step.text);
        r.userTypes(step.box, text, static_cast<int>(text.size()));
        EXPECT_EQ(r.control(step.box).text, QString::fromLatin1(step.shown));
        const bool minutes = QLatin1String(step.box) == QLatin1String("txtCustMin");
        EXPECT_EQ(minutes ? r.state().CustMin : r.state().CustMB, step.stored);
    }
    // Left empty: the number in force comes back.
    r.userTypes("txtCustMB", "", 0);
    // Leaving the box is what fills it again; emptying it alone keeps it blank so that the user
    // can type a new number.
    r.settings->length().custBoxLeft(OptionsControl::txtCustMB);
    EXPECT_EQ(r.control("txtCustMB").text, "29");
    r.userChooses("optLimit3");
    EXPECT_EQ(r.state().OptLimitIndex, 3);
}

TEST(SoundActivation, SlidersLabelsAndTheEngineMoveTogether) {
    OptionsRig r;
    r.state().UseSoundActiv = 1;
    r.load();
    EXPECT_TRUE(r.control("chkSoundActiv").checked);
    EXPECT_EQ(r.control("lblAttackDB").text, "-40");
    OptionsControls& c = r.settings->controls();
    // The release slider counts tenths of a second: 30 shows "3" and reaches the engine as 3000
    // milliseconds, and 15 shows "1.5".
    c.setSlider(OptionsControl::slReleaseMS, 30);
    EXPECT_EQ(r.control("lblReleaseMS").text, "3");
    EXPECT_EQ(r.sim.record->releaseMs(), 3000);
    c.setSlider(OptionsControl::slReleaseMS, 15);
    EXPECT_EQ(r.control("lblReleaseMS").text, "1.5");
    c.setSlider(OptionsControl::slAttackDB, -60);
    c.setSlider(OptionsControl::slReleaseDB, -70);
    EXPECT_EQ(r.sim.record->attackDb(), -60);
    EXPECT_EQ(r.sim.record->releaseDb(), -70);
    // The same value again is no change: no label, no engine call.
    r.control("lblAttackDB").text = "untouched";
    // The engine and the label are changed behind the dialog's back. If setting -60 again were
    // treated as a change, both marks would be overwritten.
    r.sim.record->SetAttackLevel(-5);
    c.setSlider(OptionsControl::slAttackDB, -60);
    EXPECT_EQ(r.control("lblAttackDB").text, "untouched");
    EXPECT_EQ(r.sim.record->attackDb(), -5);

    r.settings->changed(OptionsControl::cmdRestSndActvDef);
    EXPECT_EQ(r.state().AttackDB, -40);
    EXPECT_EQ(r.state().ReleaseDB, -40);
    EXPECT_EQ(r.state().ReleaseMS, 1);
    r.userTicks("chkSoundActiv", false);
    EXPECT_EQ(r.state().UseSoundActiv, 0);
    EXPECT_FALSE(r.sim.record->soundActivation());
    r.userTicks("chkLimitLenSize", true);
    EXPECT_EQ(r.state().LimitLenSize, 1);
    r.userChooses("optSilRemvSil");
    EXPECT_FALSE(r.state().CrNewFile);
}

TEST(Devices, ListsComeFromTheEngineAndAMissingInputIsToldOnlyAfterLoading) {
    OptionsRig r;
    // A card without inputs at index 2, after the default entry and "Sim Card". Starting on it
    // makes the load meet the missing input, which is a warning when the user picks the card
    // later.
    r.sim.record->devices.push_back({"Empty Card", true, {}});
    r.state().RecDevIndex = 2;
    r.load();
    EXPECT_EQ(r.control("cboDevices").entries,
              QStringList({"Default recording device", "Sim Card", "Empty Card"}));
    EXPECT_EQ(r.control("cboInputSources").entries, QStringList({"None available"}));
    EXPECT_TRUE(r.messages.shown.empty()); // silent while loading

    r.userSelects("cboDevices", 1);
    EXPECT_EQ(r.control("cboInputSources").entries, QStringList({"Microphone", "Line In"}));
    EXPECT_EQ(r.control("cboInputSources").index, 0);
    r.userSelects("cboInputSources", 1);
    // The state counts inputs from 1 while the list counts from 0, so the second entry is stored
    // as 2 and reaches the engine as 2.
    EXPECT_EQ(r.state().RecSourceIndex, 2);
    EXPECT_EQ(r.sim.record->selectedSource(), 2);
    r.userSelects("cboDevices", 2);
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].title,
              "Select different Recording Device or Enable Input Sources");
    EXPECT_EQ(r.messages.shown[0].icon, MessageIcon::Warning);

    // A card plugged in before the chosen one: the choice stays on its device and input.
    r.userSelects("cboDevices", 1);
    r.userSelects("cboInputSources", 1);
    // Position 0 of the engine's list is the default entry, so the headset goes in right after it
    // and pushes "Sim Card" from 1 to 2. Keeping the old index would select the headset without
    // the user asking for it; the dialog has to find the device again and move RecDevIndex along.
    r.sim.record->devices.insert(r.sim.record->devices.begin() + 1,
                                 {"USB Headset", true, {{"Headset Mic", 1000}}});
    r.settings->devicesChanged();
    EXPECT_EQ(r.view.listText(OptionsControl::cboDevices), "Sim Card");
    EXPECT_EQ(r.state().RecDevIndex, 2);
    EXPECT_EQ(r.view.listText(OptionsControl::cboInputSources), "Line In");
    // Unplugged: the server's default.
    r.sim.record->devices.erase(r.sim.record->devices.begin() + 2);
    r.settings->devicesChanged();
    EXPECT_EQ(r.state().RecDevIndex, 0);
}

TEST(Devices, NoDevicesGoAndTheVolumeControlStartsWithoutAShell) {
    OptionsRig none;
    none.sim.record->devices.clear();
    none.load();
    EXPECT_EQ(none.control("cboDevices").entries, QStringList({"No devices found"}));

    OptionsRig r;
    r.load();
    r.settings->changed(OptionsControl::cmdPlayVol);
    // The launcher's first request is for the program itself. While the desktop reports a start,
    // no message appears; the failing case below brings the full text.
    EXPECT_EQ(r.desktop.asked.value(0), "pavucontrol");
    EXPECT_TRUE(r.messages.shown.empty());
    r.desktop.starts = false;
    r.settings->changed(OptionsControl::cmdPlayVol);
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].title, "Sound Control Error...");
    EXPECT_EQ(r.messages.shown[0].text,
              "This button launches the desktop's volume control: PulseAudio Volume Control "
              "(pavucontrol) or another mixer.\r\n"
              "Sorry, the recorder could not open it automatically.\r\n\r\n"
              "Please open your desktop's sound settings to select outputs and set the volume "
              "levels, or install pavucontrol.");
    EXPECT_EQ(r.messages.shown[0].icon, MessageIcon::None);

    // Go: nothing while playing; only a fresh level check while the recorder runs.
    r.state().IsPlaying = true;
    // Set as a marker: a Go that did anything during playback would begin a new level check and
    // clear it.
    r.state().LevelSetDone = true;
    r.settings->changed(OptionsControl::cmdGo);
    EXPECT_TRUE(r.state().LevelSetDone);
    EXPECT_FALSE(r.sim.record->running());
    r.state().IsPlaying = false;
    r.settings->changed(OptionsControl::cmdGo);
    EXPECT_TRUE(r.sim.record->running());
    EXPECT_TRUE(r.sim.record->running());
}

TEST(OkButton, SavesTheThirtySevenKeysInOrderWithTheInputVolumeAndFormatAndHides) {
    OptionsRig r;
    r.load();
    r.userSelects("cboInputSources", 1);
    r.settings->changed(OptionsControl::cmdOKrecSettings);
    // Comparing whole lists fixes the order as well as the contents: the option keys come first
    // and the keys normally written at exit follow.
    EXPECT_EQ(r.store.writes, optionKeys() + shownExitKeys());
    EXPECT_EQ(optionKeys().size(), 37);
    // What the dialog shows holds without an orderly exit: the device with its own input.
    EXPECT_EQ(r.store.values.value("RecSourceIndex"), QStringLiteral("2"));
    EXPECT_EQ(r.store.values.value("RecVol"), QString::number(r.state().RecVol));
    EXPECT_EQ(r.store.values.value("RecMode"), QStringLiteral("MP3"));
    EXPECT_TRUE(r.view.hidden);
}

// The stream stays on the input it began with: while it runs the lists cannot choose
// another, and devices that came meanwhile reach them once it ends.
TEST(Devices, TheListsHoldStillDuringARecordingAndCatchUpAfterwards) {
    OptionsRig r;
    r.load();
    // The flag is set by hand here, so the dialog has to be told through recordingChanged; the
    // same call is needed when the recording ends.
    r.state().IsRecording = true;
    r.settings->devices().recordingChanged();
    EXPECT_FALSE(r.control("cboDevices").enabled);
    EXPECT_FALSE(r.control("cboInputSources").enabled);
    EXPECT_TRUE(r.control("slRecVol").enabled); // the recorded input's volume
    r.sim.record->devices.push_back({"USB Headset", true, {{"Headset Mic", 1000}}});
    r.settings->devicesChanged();
    // Still the two entries from before the recording, although the engine already knows three
    // devices.
    EXPECT_EQ(r.control("cboDevices").entries.size(), 2);

    r.state().IsRecording = false;
    // No second devicesChanged follows. The end of the recording alone must make the dialog pick
    // up the change it put off.
    r.settings->devices().recordingChanged();
    EXPECT_TRUE(r.control("cboDevices").enabled);
    EXPECT_TRUE(r.control("cboInputSources").enabled);
    EXPECT_EQ(r.control("cboDevices").entries,
              QStringList({"Default recording device", "Sim Card", "USB Headset"}));
}

TEST(Autostart, TickingWritesAValidEntryAndClearingRemovesIt) {
    QTemporaryDir config;
    // Must come before the Autostart object and the rig are used, so that the entry lands in the
    // temporary folder and not in the configuration of the user who runs the tests.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Blanks, dollar signs, quotes, backquotes and percent signs have a meaning of their own in
    // the Exec line of a desktop entry and need quoting or doubling there.
    const QString program = config.filePath("my $pecial \"bin\"/son`vale 100%");
    Autostart entry(program);
    EXPECT_EQ(entry.entryPath(), config.filePath("autostart/sonvale.desktop"));
    EXPECT_FALSE(entry.isOn());
    const Outcome on = entry.set(true);
    ASSERT_TRUE(on.ok()) << qPrintable(on.why());
    EXPECT_TRUE(entry.isOn());

    QProcess validate;
    // Needs desktop-file-validate on the machine. If it cannot be started, waitForFinished returns
    // false and the test fails at the next line.
    validate.start("desktop-file-validate", {entry.entryPath()});
    ASSERT_TRUE(validate.waitForFinished(10000));
    // The streamed output is read only when this check fails. On success it is still unread, so
    // the next line can examine it; warnings are printed there even with exit code 0.
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    EXPECT_EQ(validate.readAllStandardOutput(), "");

    // The dialog has an entry of its own, but both look in the same configuration folder, so a
    // change made through the box is visible through entry.
    OptionsRig r; // the box shows and sets the entry the same way
    r.load();
    EXPECT_TRUE(r.control("chkWinStartup").checked);
    r.userTicks("chkWinStartup", false);
    EXPECT_FALSE(entry.isOn());
    r.userTicks("chkWinStartup", true);
    EXPECT_TRUE(entry.isOn());
    EXPECT_TRUE(entry.set(false).ok());
    EXPECT_FALSE(QFileInfo::exists(entry.entryPath()));
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(Autostart, AnEntryThatCannotBeWrittenIsToldAndTheBoxShowsTheTruth) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QFile blocker(config.filePath("autostart")); // a file where the folder must go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    OptionsRig r;
    r.load();
    r.userTicks("chkWinStartup", true);
    // The tick is taken back after the failed write, since the box reports whether the entry
    // exists and not what the user asked for.
    EXPECT_FALSE(r.control("chkWinStartup").checked);
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].title, "Open Recorder at System Startup");
    EXPECT_TRUE(r.messages.shown[0].text.contains("could not be written"))
        << qPrintable(r.messages.shown[0].text);
    // The variable belongs to the whole process, so it is removed before tests that follow could
    // use a folder that is about to be deleted.
    qunsetenv("XDG_CONFIG_HOME");
}
