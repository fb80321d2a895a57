/*
 * Drives the settings dialog's procedure with plain messages and no real window. A fake set of
 * controls answers the procedure and logs what it is told, while the results are read from the
 * global settings the procedure changes. The fixture resets those globals around each test and
 * swaps the program's exit for a function that writes to the same log, so the order of closing and
 * exiting can be checked. The last tests call the prefix search behind the combo box directly.
 */
#include "dialog/ConfigDialogProc.h"
#include "dialog/Settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Controls that remember what the procedure told them, with one log for the order of events.
struct FakeDialog : DialogControls {
    std::map<int32_t, bool> checks;
    std::vector<std::string> items;
    // -1 means that nothing is selected, the same value the prefix search returns when it finds
    // nothing.
    int32_t selection = -1;
    std::vector<std::string> log;

    void SetCheck(int32_t id, bool checked) override {
        checks[id] = checked;
        log.push_back("check " + std::to_string(id));
    }
    void AddComboString(int32_t id, const char* text) override {
        EXPECT_EQ(id, idResolution);
        items.push_back(text);
        log.push_back("add");
    }
    // Uses the real prefix search, so the dialog tests depend on it too. As coded here, a failed
    // search returns -1 and leaves the earlier selection in place.
    int32_t SelectComboString(int32_t id, int32_t startAfter, const char* prefix) override {
        EXPECT_EQ(id, idResolution);
        const int32_t index = FindComboPrefix(items, startAfter, prefix);
        if (index >= 0)
            selection = index;
        log.push_back("select");
        return index;
    }
    int32_t ComboSelection(int32_t id) override {
        EXPECT_EQ(id, idResolution);
        return selection;
    }
    void EndDialog(int32_t result) override { log.push_back("end " + std::to_string(result)); }
};

// RecordExit is a free function with no access to the fixture, so it finds the fake through this
// pointer. It is set only between SetUp and TearDown.
FakeDialog* current = nullptr;

// Unlike a real program end this returns, so the procedure carries on after it and the test can
// look at the log.
void RecordExit(int32_t code) {
    current->log.push_back("exit " + std::to_string(code));
}

struct Settings {
    int32_t width, height, depth;
    bool full, music;
    // The default lets most expectations leave the last field out.
    bool dim = false;
};

void ExpectSettings(const Settings& expected) {
    EXPECT_EQ(screenWidth, expected.width);
    EXPECT_EQ(screenHeight, expected.height);
    EXPECT_EQ(colorDepth, expected.depth);
    EXPECT_EQ(fullscreen, expected.full);
    EXPECT_EQ(musicEnabled, expected.music);
    EXPECT_EQ(dimFlashes, expected.dim);
}

// The settings and endProgram are globals shared by all tests in the program, so they are put in a
// known state before each test and restored after it.
class ConfigDialogTest : public ::testing::Test {
  protected:
    FakeDialog dialog;
    // Initialised when the fixture is constructed, before SetUp installs RecordExit, so it holds
    // the real function.
    ProgramEnd savedEnd = endProgram;

    void SetUp() override {
        SetDefaultSettings();
        current = &dialog;
        endProgram = RecordExit;
    }
    void TearDown() override {
        endProgram = savedEnd;
        current = nullptr;
        SetDefaultSettings();
    }
    bool Send(uint32_t message, uintptr_t wParam = 0) {
        return ConfigDialogProc(dialog, message, wParam, 0);
    }
    // Drops only the log of the opening, so that a test sees just the events that follow. Check
    // marks, items and selection stay as the procedure set them.
    void Open() {
        Send(msgInitDialog);
        dialog.log.clear();
    }
};

// Go closes the dialog but does not end the program: there is no exit entry, unlike after Cancel.
TEST_F(ConfigDialogTest, GoAtOnceGivesTheDefaults) {
    Open();
    EXPECT_FALSE(Send(msgCommand, idGo));
    ExpectSettings({800, 600, 32, true, true});
    EXPECT_EQ(dialog.log, std::vector<std::string>{"end 0"});
}

TEST_F(ConfigDialogTest, InitShowsTheSettingsAndTheFourResolutions) {
    EXPECT_FALSE(Send(msgInitDialog));
    EXPECT_EQ(dialog.checks, (std::map<int32_t, bool>{
                                 {idFullscreen, true}, {idTrueColor, true}, {idMusic, true}}));
    EXPECT_EQ(dialog.items,
              (std::vector<std::string>{"640 x 480", "800 x 600", "1024 x 768", "1280 x 960"}));
    // Index 1 is "800 x 600", the item that matches the default size.
    EXPECT_EQ(dialog.selection, 1);
    ExpectSettings({800, 600, 32, true, true});
}

// Boxes start unchecked; the procedure only checks, so a setting that is off leaves its box.
TEST_F(ConfigDialogTest, InitChecksOnlyWhatIsOn) {
    struct Case {
        bool full;
        int32_t depth;
        bool music;
        std::map<int32_t, bool> checks;
    };
    // Only a depth of 32 checks the true colour box; 24 leaves it alone just as 16 does.
    const Case cases[] = {
        {false, 32, true, {{idTrueColor, true}, {idMusic, true}}},
        {true, 16, true, {{idFullscreen, true}, {idMusic, true}}},
        {true, 32, false, {{idFullscreen, true}, {idTrueColor, true}}},
        {false, 24, false, {}},
    };
    for (const Case& c : cases) {
        // A new fake for every case, because the procedure never unchecks a box and a mark from
        // the case before would remain.
        FakeDialog fresh;
        fullscreen = c.full;
        colorDepth = c.depth;
        musicEnabled = c.music;
        ConfigDialogProc(fresh, msgInitDialog, 0, 0);
        EXPECT_EQ(fresh.checks, c.checks) << c.full << " " << c.depth << " " << c.music;
    }
}

// Off by default; a run that starts with it on (the page remembers it) shows it checked.
TEST_F(ConfigDialogTest, DimFlashingLightsIsShownAsItStands) {
    ConfigDialogProc(dialog, msgInitDialog, 0, 0);
    EXPECT_EQ(dialog.checks.count(idDimFlashes), 0u);
    FakeDialog fresh;
    dimFlashes = true;
    ConfigDialogProc(fresh, msgInitDialog, 0, 0);
    EXPECT_EQ(
        fresh.checks,
        (std::map<int32_t, bool>{
            {idFullscreen, true}, {idTrueColor, true}, {idMusic, true}, {idDimFlashes, true}}));
}

// True colour switches between 32 and 16 bits, the others between on and off. The empty log shows
// that the procedure changes only the setting and sends nothing back to the controls.
TEST_F(ConfigDialogTest, EachCheckBoxTogglesItsSettingAndBack) {
    struct Case {
        int32_t id;
        Settings once;
    };
    const Case cases[] = {
        {idFullscreen, {800, 600, 32, false, true}},
        {idTrueColor, {800, 600, 16, true, true}},
        {idMusic, {800, 600, 32, true, false}},
        {idDimFlashes, {800, 600, 32, true, true, true}},
    };
    for (const Case& c : cases) {
        SetDefaultSettings();
        Open();
        EXPECT_FALSE(Send(msgCommand, c.id));
        ExpectSettings(c.once);
        EXPECT_FALSE(Send(msgCommand, c.id));
        ExpectSettings({800, 600, 32, true, true});
        EXPECT_TRUE(dialog.log.empty()) << c.id;
    }
}

// The toggle asks whether the depth is 32. Every other depth, such as 24, therefore goes to 32
// first and not to 16.
TEST_F(ConfigDialogTest, TrueColorGivesThirtyTwoFromAnyOtherDepth) {
    colorDepth = 24;
    Send(msgCommand, idTrueColor);
    EXPECT_EQ(colorDepth, 32);
}

TEST_F(ConfigDialogTest, GoTakesTheSizeOfTheSelectedItem) {
    struct Case {
        int32_t selection;
        int32_t width, height;
    };
    // Before each case the size is 1 x 1, so an unchanged size shows.
    const Case cases[] = {
        {0, 640, 480}, {1, 800, 600}, {2, 1024, 768}, {3, 1280, 960}, {-1, 1, 1}, // no selection
        {4, 1, 1},                                                                // no such item
    };
    Open();
    for (const Case& c : cases) {
        screenWidth = 1;
        screenHeight = 1;
        // Set directly, as if the user had picked the item; the procedure reads the selection when
        // Go arrives.
        dialog.selection = c.selection;
        Send(msgCommand, idGo);
        EXPECT_EQ(screenWidth, c.width) << c.selection;
        EXPECT_EQ(screenHeight, c.height) << c.selection;
    }
}

TEST_F(ConfigDialogTest, CancelAfterChoosingEndsTheProgramWithoutTakingTheSize) {
    Open();
    // Differs from the default size, so taking it by mistake would show in the settings. The log
    // also fixes the order: the dialog is closed before the program ends.
    dialog.selection = 3; // "1280 x 960"
    EXPECT_FALSE(Send(msgCommand, idCancel));
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"end 0", "exit 0"}));
    ExpectSettings({800, 600, 32, true, true});
}

TEST_F(ConfigDialogTest, CloseEndsTheProgramLikeCancel) {
    Open();
    // A setting changed beforehand must not alter how closing works, and the toggle itself adds
    // nothing to the log.
    Send(msgCommand, idMusic);
    EXPECT_FALSE(Send(msgClose));
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"end 0", "exit 0"}));
}

// The whole wParam is compared: notifications, Escape's command and foreign messages do
// nothing at all.
TEST_F(ConfigDialogTest, EverythingElseDoesNothing) {
    struct Case {
        uint32_t message;
        uintptr_t wParam;
    };
    const Case cases[] = {
        {msgCommand, idPlatformCancel},     // Escape
        {msgCommand, 1},                    // the platform's OK
        {msgCommand, idResolution},         //
        {msgCommand, (1u << 16) | 50},      // selection changed
        {msgCommand, (1u << 16) | idGo},    // an accelerator, not a click
        {msgCommand, (5u << 16) | idMusic}, // a double click notification
        {msgCommand, (0xFFFFu << 16) | 71}, //
        {msgCommand, 0},                    //
        {0x0002, idCancel},                 // WM_DESTROY
        {0x0100, idGo},                     // WM_KEYDOWN
        {0x0112, 0xF060},                   // WM_SYSCOMMAND, SC_CLOSE
        {msgInitDialog + 2, idFullscreen},  //
    };
    Open();
    // Moves one setting away from its default. A message that reset the settings would then be
    // noticed as well as one that toggled something.
    Send(msgCommand, idTrueColor);
    for (const Case& c : cases) {
        EXPECT_FALSE(Send(c.message, c.wParam));
        ExpectSettings({800, 600, 16, true, true});
        EXPECT_TRUE(dialog.log.empty()) << c.message << " " << c.wParam;
    }
}

TEST(FindComboPrefix, SearchesAfterTheStartAndWrapsRound) {
    const std::vector<std::string> items = {"640 x 480", "800 x 600", "1024 x 768", "1280 x 960"};
    struct Case {
        int32_t startAfter;
        const char* prefix;
        int32_t found;
    };
    // The search begins one past the start, wraps round and looks at the start item last. From 3,
    // "1" passes items 0 and 1 and finds 2; from 2 it finds 3 at once. An empty prefix matches
    // whatever comes first, and a prefix longer than the item, even by one space, does not match.
    // A start far beyond the list still finds an item.
    const Case cases[] = {
        {0, "800", 1},  {-1, "800", 1}, {1, "800", 1}, // the start item comes last
        {3, "6", 0},    {0, "1", 2},    {2, "1", 3},        {3, "1", 2},  {0, "12", 3},
        {0, "", 1},     {3, "", 0},     {0, "1024 x 7", 2}, {0, "9", -1}, {0, "800 x 600 ", -1},
        {99, "640", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindComboPrefix(items, c.startAfter, c.prefix), c.found)
            << c.startAfter << " '" << c.prefix << "'";
}

TEST(FindComboPrefix, IgnoresCaseAndFindsNothingInAnEmptyList) {
    EXPECT_EQ(FindComboPrefix({"Alpha", "beta"}, -1, "BE"), 1);
    EXPECT_EQ(FindComboPrefix({"Alpha", "beta"}, -1, "aLP"), 0);
    // Even the empty prefix, which matches any item, finds nothing here, and a list of length zero
    // must not upset the wrapping.
    EXPECT_EQ(FindComboPrefix({}, -1, ""), -1);
}

} // namespace
