// The options dialog against a real main window, and the settings file it is kept in, offscreen
// with the settings in a fresh configuration folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDialog>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "app/Nrg1.h"
#include "app/Unit3.h"
#include "base/Errors.h"
#include "base/TestHooks.h"
#include "controls/Animate.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "files/Profile.h"
#include "support/TempFiles.h"

namespace {

using pfm::testing::ScopedModalHandler;

// The program file is app_test_unit3, so its settings file is app_test_unit3.ini.
constexpr char kFileName[] = "app_test_unit3.ini";

// Each test gets its own fixture object, so its own empty folder, and `XDG_CONFIG_HOME` points
// there before the test body reads or writes an option. The state that outlives a fixture is the
// global `Form1`: `MakeMainWindow` sets it and `TearDown` clears it.
class Unit3Test : public ::testing::Test {
  protected:
    void SetUp() override { path = dir / kFileName; }
    // Runs before the fixture's members are destroyed, so the main window goes while the folder
    // and the variable still exist. Deleting null does nothing, which covers the tests that made
    // no window or have already deleted theirs.
    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
    }

    void WriteFile(const std::string& text) { testfiles::WriteBytes(path, text); }
    std::string ReadFile() { return testfiles::ReadBytes(path); }
    // The main window, reading its options as the program does at start.
    void MakeMainWindow(int skill, int firstMove) {
        // The previous `Form1` is overwritten, not deleted, so a test that calls this in a loop
        // has to delete the window and null the pointer after each round.
        Form1 = new TForm1(nullptr);
        Form1->OpponentSkill = skill;
        Form1->YourFirstMove = firstMove;
    }

    // The order of these members matters: `configHome` is initialized from `dir`, and as the later
    // member it is destroyed first, before the folder.
    testfiles::TempDir dir{"pentix-options"};
    testfiles::ScopedEnv configHome{"XDG_CONFIG_HOME", dir.Path()};
    std::string path;
};

// --- The settings file ---------------------------------------------------------------------

TEST_F(Unit3Test, ReadingGivesDefaultsAndBringsTheSkillIntoRange) {
    // Numbers may be decimal, `0x` or `$`, so `$4` reads as 4. Text that is no whole number gives
    // the default: `3abc` reads as 1, not 3. A number out of range goes to the nearer end, -2 to 1
    // and 9 to 5, and an opener of 2 becomes 1.
    struct {
        const char* file;  // nullptr: no file
        int skill, firstMove;
    } cases[] = {
        {nullptr, 1, 1},
        {"", 1, 1},
        {"[Other]\nOpponentSkill=4\nYourFirstMove=0\n", 1, 1},
        {"[General]\nOpponentSkill=0x3\nYourFirstMove=0\n", 3, 0},
        {"[general]\r\n  opponentskill = $4 \r\nYOURFIRSTMOVE=2\r\n", 4, 1},
        {"[General]\nOpponentSkill=-2\n", 1, 1},
        {"[General]\nOpponentSkill=0\n", 1, 1},
        {"[General]\nOpponentSkill=9\n", 5, 1},
        {"[General]\nOpponentSkill=2147483647\n", 5, 1},
        {"[General]\nOpponentSkill=3abc\nYourFirstMove=no\n", 1, 1},
        {"[General]\nYourFirstMove=0X0\n", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        // Clears the previous case's file; without this the `nullptr` case would read old text if
        // it were moved down the table.
        std::remove(path.c_str());
        if (c.file) WriteFile(c.file);
        // -1 is no valid result for either option, so an output that `ReadOptions` left unset
        // fails the comparison.
        int skill = -1, firstMove = -1;
        ReadOptions(skill, firstMove);
        EXPECT_EQ(skill, c.skill);
        EXPECT_EQ(firstMove, c.firstMove);
    }
}

TEST_F(Unit3Test, WritingCreatesTheSectionAndKeepsEverythingElse) {
    // Nothing has been written to the folder yet, so this call has to create the file as well as
    // the section.
    WriteOptions(1, 1);
    EXPECT_EQ(ReadFile(), "[General]\nOpponentSkill=1\nYourFirstMove=1\n");

    // The keys stand in the opposite order to a newly created file, which shows that values are
    // replaced in place. `0x3` already equals 3 and still comes back as plain decimal.
    WriteFile("; mine\n[Other]\nx = 1\n[General]\nYourFirstMove=1\nOpponentSkill=0x3\n");
    WriteOptions(3, 7);  // any non-zero opener is written as 1
    EXPECT_EQ(ReadFile(), "; mine\n[Other]\nx = 1\n[General]\nYourFirstMove=1\nOpponentSkill=3\n");
    WriteOptions(5, 0);
    EXPECT_EQ(ReadFile(), "; mine\n[Other]\nx = 1\n[General]\nYourFirstMove=0\nOpponentSkill=5\n");
}

TEST_F(Unit3Test, AFailedWriteNamesTheFileAndLeavesItAlone) {
    // Both values differ from the 4 and 1 written below, so even a half-finished write would show.
    WriteFile("[General]\nOpponentSkill=2\nYourFirstMove=0\n");
    for (auto step : {pfm::ProfileWriteStep::Create, pfm::ProfileWriteStep::Write,
                      pfm::ProfileWriteStep::Rename}) {
        // The hook's return value is the error for that step: 0 lets it go on, `ENOSPC` makes it
        // fail. A new hook is made on each pass, so just one step fails per attempt.
        const pfm::ScopedProfileFaultHook full(
            [step](pfm::ProfileWriteStep s) { return s == step ? ENOSPC : 0; });
        try {
            WriteOptions(4, 1);
            ADD_FAILURE() << "no error";
        } catch (const pfm::EPlatformError& e) {
            EXPECT_STREQ(e.what(), "Unable to write to app_test_unit3.ini");
        }
        EXPECT_EQ(ReadFile(), "[General]\nOpponentSkill=2\nYourFirstMove=0\n");
    }
}

// What a close that was killed left: 0 the old options, 1 the new ones, 2 anything else.
class KilledCloses {
  public:
    // `before` and `after` must be the whole file byte for byte, line ends included, because
    // outcomes are told apart by plain equality.
    KilledCloses(std::string path, std::string before, std::string after)
        : path_(std::move(path)), before_(std::move(before)), after_(std::move(after)) {}

    // Runs the close's write in a child process, which the hook may kill; then files the
    // outcome. Returns whether the child was killed.
    bool Run(const std::function<void()>& inChild, std::chrono::microseconds killAfter = {}) {
        // Every run starts from the old options again, so a new file left by the previous run
        // can't be counted twice.
        testfiles::WriteBytes(path_, before_);
        pid_t pid = ::fork();
        if (pid == 0) {
            // Runs in the child's copy of memory, so a hook set here never reaches the parent.
            inChild();
            // These values are fixed, so the `after` text given to the constructor must hold skill
            // 4 and opener 0.
            WriteOptions(4, 0);
            // `_exit` skips destructors and exit handlers; a normal exit could flush output
            // buffers copied from the parent or run its cleanup a second time.
            _exit(0);
        }
        // A zero delay means no timed kill. If the child has already finished, it still holds its
        // pid until `waitpid`, so the signal can't hit another process, and the status then
        // reports a normal exit.
        if (killAfter.count() > 0) {
            ::usleep(useconds_t(killAfter.count()));
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Read only after the child has been reaped, so nothing is still writing to the file.
        const std::string now = testfiles::ReadBytes(path_);
        ++counts[now == before_ ? 0 : now == after_ ? 1 : 2];
        return WIFSIGNALED(status);
    }

    // Adds up over all calls of `Run` and is never reset, so checking that the mixed count is 0
    // covers every earlier run too.
    std::array<int, 3> counts{};  // old, new, mixed

  private:
    std::string path_, before_, after_;
};

// A close killed before each step of its write, and at random moments of it, leaves the old
// options or the new ones, never the new skill with the old opener; the temporary files the
// kills left go with the next close that succeeds.
TEST_F(Unit3Test, ACloseKilledAtAnyMomentLeavesTheOldOptionsOrTheNew) {
    KilledCloses closes(path, "; mine\r\n[General]\r\nOpponentSkill=2\r\nYourFirstMove=1\r\n",
                        "; mine\r\n[General]\r\nOpponentSkill=4\r\nYourFirstMove=0\r\n");
    int steps = 0;
    {
        // The comma expression counts the step and returns 0, so this write succeeds. It starts
        // from the same text as the children's, so the count fits their writes, and the scope
        // drops the hook before any child is forked.
        const pfm::ScopedProfileFaultHook count([&](pfm::ProfileWriteStep) { return ++steps, 0; });
        WriteFile("; mine\r\n[General]\r\nOpponentSkill=2\r\nYourFirstMove=1\r\n");
        WriteOptions(4, 0);
    }
    // With no steps counted, the loop below would not run and the test would pass without a single
    // kill.
    ASSERT_GT(steps, 0);
    const std::string folder = dir.Path();
    // Temporary files are recognised by a leading dot, which the settings file's own name lacks.
    auto temporaries = [&folder] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            n += entry.path().filename().string().front() == '.';
        return n;
    };
    for (int killAt = 1; killAt <= steps; ++killAt) {
        SCOPED_TRACE(killAt);
        // The children share one sequence of temporary names, so a name left by the last kill
        // would be taken again and the retry would shift the steps.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().front() == '.') std::filesystem::remove(entry);
        // Steps count from 1. With `killAt` 3, the hook lets steps 1 and 2 go on and kills the
        // child as step 3 is about to run. As `killAt` never exceeds `steps`, every one of these
        // kills must land.
        EXPECT_TRUE(closes.Run([killAt] {
            pfm::SetProfileFaultHook([killAt, step = 0](pfm::ProfileWriteStep) mutable {
                if (++step == killAt) ::raise(SIGKILL);
                return 0;
            });
        }));
        EXPECT_EQ(closes.counts[2], 0) << "a mixed file after a kill before step " << killAt;
    }
    // Copied now because the timed runs below add to the same counters, and the summary prints
    // both sets.
    const auto stepKills = closes.counts;
    // Each round first removes the files of the round before, so what is found here was left by
    // the last kill.
    EXPECT_GT(temporaries(), 0) << "no kill landed between creating and renaming";

    // At random moments, spread over the time a whole close takes.
    const auto started = std::chrono::steady_clock::now();
    // This run is not killed. Its time includes the fork and the wait, so the delays drawn from it
    // reach past the write itself.
    closes.Run([] {});
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    std::mt19937 random(20240612);
    int killed = 0;
    for (int round = 0; round < 100; ++round) {
        // For a `whole` of 800 the delays run from 1 to 801 microseconds. The leading 1 keeps out
        // 0, which `Run` takes as no kill, and the inner one avoids a division by zero.
        const auto at = std::chrono::microseconds(1 + random() % (whole.count() + 1));
        // A child may finish before its signal, so the number of kills that land is reported, not
        // checked.
        killed += closes.Run([] {}, at);
    }
    EXPECT_EQ(closes.counts[2], 0);
    std::cout << "kills before each of " << steps << " steps: " << stepKills[0] << " old, "
              << stepKills[1] << " new, " << stepKills[2] << " mixed; " << killed
              << " of 100 timed kills landed; all runs: " << closes.counts[0] << " old, "
              << closes.counts[1] << " new, " << closes.counts[2] << " mixed\n";

    // Skill 3 is in neither the old nor the new text, so the file check below proves that this
    // write took effect.
    WriteOptions(3, 1);
    EXPECT_EQ(temporaries(), 0) << "the kills' temporary files are still there";
    EXPECT_EQ(ReadFile(), "; mine\r\n[General]\r\nOpponentSkill=3\r\nYourFirstMove=1\r\n");
}

// --- The dialog ----------------------------------------------------------------------------

// Places, parents, captions and tab orders are the form file's (test_form_layouts.cpp).
TEST_F(Unit3Test, Layout) {
    MakeMainWindow(1, 1);
    auto form = std::make_unique<TForm3>(Form1, Form1->OpponentSkill, Form1->YourFirstMove);
    TForm3& f = *form;
    EXPECT_EQ(f.BorderStyle(), bsDialog);
    EXPECT_EQ(f.BorderIcons(), biSystemMenu);
    EXPECT_EQ(f.Position(), poScreenCenter);
    EXPECT_EQ(f.Font()->Name(), "Arial");
    EXPECT_EQ(f.Font()->Height(), 17);
    EXPECT_EQ(f.Font()->Style(), fsBold);
    EXPECT_EQ(f.Font()->Color(), clBlack);

    EXPECT_EQ(f.Panel1->BevelInner(), bvRaised);
    EXPECT_EQ(f.Panel1->BevelOuter(), bvLowered);
    EXPECT_EQ(f.ScrollBar1->Kind(), sbHorizontal);
    // The bar's range in the form file is the skill range the brain and the settings use.
    EXPECT_EQ(f.ScrollBar1->Min(), Engine::kMinSkill);
    EXPECT_EQ(f.ScrollBar1->Max(), Engine::kMaxSkill);
    EXPECT_EQ(f.BitBtn1->Kind(), bkOK);
    EXPECT_TRUE(f.BitBtn1->Default());
    EXPECT_EQ(f.BitBtn2->Kind(), bkCancel);
    EXPECT_TRUE(f.BitBtn2->Cancel());

    // The frame size follows from the strip: 192 / 3 = 64 and 126 / 2 = 63, both square. The
    // bottom left pixel of each strip must have the transparent colour.
    struct {
        TAnimateImage* image;
        int stripWidth, stripHeight, frames, frameSize;
        TColor transparent;
    } images[] = {{f.AnimateImage1, 192, 64, 3, 64, clWhite},
                  {f.AnimateImage2, 126, 63, 2, 63, clYellow}};
    for (const auto& i : images) {
        SCOPED_TRACE(i.image->Name());
        EXPECT_EQ(i.image->Glyph()->Width(), i.stripWidth);
        EXPECT_EQ(i.image->Glyph()->Height(), i.stripHeight);
        EXPECT_EQ(i.image->NumGlyphs(), i.frames);
        EXPECT_EQ(i.image->FrameWidth(), i.frameSize);
        EXPECT_EQ(i.image->FrameHeight(), i.frameSize);
        EXPECT_EQ(i.image->TransparentColor(), i.transparent);
        EXPECT_EQ(i.image->Glyph()->PixelColor(0, i.stripHeight - 1), i.transparent);
        EXPECT_EQ(i.image->Interval(), 100);
        EXPECT_TRUE(i.image->AutoSize());
        EXPECT_EQ(i.image->GlyphNum(), 0);
    }
}

// The opener chooses the panel shown and the animation running.
void ExpectAnimationFor(TForm3& f, bool computerOpens) {
    // Both sides are checked, so a switch that starts one animation without stopping the other
    // fails.
    EXPECT_EQ(f.Panel2->Visible(), computerOpens);
    EXPECT_EQ(f.AnimateImage1->Active(), computerOpens);
    EXPECT_EQ(f.Panel3->Visible(), !computerOpens);
    EXPECT_EQ(f.AnimateImage2->Active(), !computerOpens);
}

TEST_F(Unit3Test, CreationShowsTheCurrentOptions) {
    // The last three rows hold skills outside the bar's range: 0 and -40 show as 1, and 9 shows as
    // 5.
    struct {
        int skill, firstMove, position;
    } cases[] = {{1, 1, 1}, {3, 0, 3}, {5, 1, 5}, {0, 0, 1}, {-40, 1, 1}, {9, 0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.skill) + "/" + std::to_string(c.firstMove));
        MakeMainWindow(c.skill, c.firstMove);
        auto f = std::make_unique<TForm3>(Form1, Form1->OpponentSkill, Form1->YourFirstMove);
        EXPECT_EQ(f->ScrollBar1->Position(), c.position);
        EXPECT_EQ(f->RadioButton1->Checked(), c.firstMove != 0);
        EXPECT_EQ(f->RadioButton2->Checked(), c.firstMove == 0);
        ExpectAnimationFor(*f, c.firstMove == 0);
        // The dialog was built on `Form1`, so it goes first.
        f.reset();
        delete Form1;
        Form1 = nullptr;
    }
}

TEST_F(Unit3Test, TheRadioButtonsSwapTheAnimations) {
    MakeMainWindow(2, 1);
    auto f = std::make_unique<TForm3>(Form1, Form1->OpponentSkill, Form1->YourFirstMove);
    // The handlers write to these counters, which are declared after `f` and so die before it. The
    // dialog must therefore be reset inside the test, as its destruction still calls `OnStop`.
    int stops1 = 0, stops2 = 0;
    f->AnimateImage1->OnStop = [&](TObject*) { ++stops1; };
    f->AnimateImage2->OnStop = [&](TObject*) { ++stops2; };
    ExpectAnimationFor(*f, false);
    // The second animation runs at first. Switching to computer, player, computer stops the
    // second, the first and the second again, which gives 1 and 2, and leaves the first running.
    for (bool computer : {true, false, true}) {
        (computer ? f->RadioButton2 : f->RadioButton1)->SetChecked(true);
        ExpectAnimationFor(*f, computer);
    }
    EXPECT_EQ(stops1, 1);
    EXPECT_EQ(stops2, 2);
    // Destroying the dialog stops the one still running.
    f.reset();
    EXPECT_EQ(stops1, 2);
    EXPECT_EQ(stops2, 2);
}

struct ModalCase {
    const char* name;
    std::function<void(TForm3&)> close;
    bool stored;
};

TEST_F(Unit3Test, OkStoresTheControlsAndEveryOtherWayOutChangesNothing) {
    const ModalCase cases[] = {
        {"OK", [](TForm3& f) { f.BitBtn1->Click(); }, true},
        {"Enter", [](TForm3& f) { EXPECT_TRUE(f.HandleDialogKey(Qt::Key_Return)); }, true},
        {"Cancel", [](TForm3& f) { f.BitBtn2->Click(); }, false},
        {"Escape", [](TForm3& f) { EXPECT_TRUE(f.HandleDialogKey(Qt::Key_Escape)); }, false},
        {"close box", [](TForm3& f) { f.Window()->close(); }, false},
    };
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMainWindow(2, 1);
        auto f = std::make_unique<TForm3>(Form1, Form1->OpponentSkill, Form1->YourFirstMove);
        // Without this flag the rows that store nothing would pass even if the handler never ran.
        bool shown = false;
        // The handler stands in for the user while the dialog is modal. It changes both controls
        // before leaving, so every way out has something to store or to drop.
        ScopedModalHandler modal([&](TForm& form) {
            shown = true;
            ExpectAnimationFor(*f, false);  // the show event chose again
            f->RadioButton2->SetChecked(true);
            f->ScrollBar1->SetPosition(4);
            ExpectAnimationFor(*f, true);
            c.close(*f);
            (void)form;
        });
        f->ShowModal();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(f->Showing());
        EXPECT_EQ(Form1->OpponentSkill, c.stored ? 4 : 2);
        EXPECT_EQ(Form1->YourFirstMove, c.stored ? 0 : 1);
        f.reset();
        delete Form1;
        Form1 = nullptr;
    }
}

TEST_F(Unit3Test, TheOptionsCommandSetsTheDepthHoweverTheDialogCloses) {
    MakeMainWindow(2, 1);
    // From skill 2 the rounds give 2, 3 and 3; the last one shows that Cancel keeps the value
    // stored by the OK before it.
    for (bool ok : {false, true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // 9 lies above the highest skill, so the depth check can pass only if the command sets the
        // depth, even after Cancel.
        Engine::SearchDepth = 9;
        ScopedModalHandler modal([&](TForm& form) {
            // Casting to a reference throws if another form was opened, so the wrong dialog can't
            // go unnoticed.
            auto& f = dynamic_cast<TForm3&>(form);
            f.ScrollBar1->SetPosition(Form1->OpponentSkill + 1);
            (ok ? f.BitBtn1 : f.BitBtn2)->Click();
        });
        const int before = Form1->OpponentSkill;
        const int owned = Form1->ComponentCount();
        Form1->Options1Click(Form1->Options1);
        EXPECT_EQ(Form1->OpponentSkill, ok ? before + 1 : before);
        EXPECT_EQ(Engine::SearchDepth, Form1->OpponentSkill);
        EXPECT_EQ(Form1->ComponentCount(), owned);  // the dialog is gone
    }
}

}  // namespace
