// The about box: its layout, the credits loop, and the download page as written to disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPushButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/TestHooks.h"
#include "controls/CustCtrl.h"
#include "dialogs/Unit2.h"
#include "resources/Packager.h"
#include "support/TempFiles.h"
#include "widgets/Accessible.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

// A font's expected settings.
struct FontIs {
    // Passed as a braced list, so the values must keep this order: name, height, style, colour. A
    // style of 0 means that neither bold nor italic is set.
    std::string name;
    int height;
    TFontStyles style;
    TColor color;
};
// Uses EXPECT rather than ASSERT, so one call reports each setting that differs instead of
// stopping at the first.
void ExpectFont(const TFont& font, const FontIs& want) {
    EXPECT_EQ(font.Name(), want.name);
    EXPECT_EQ(font.Height(), want.height);
    EXPECT_EQ(font.Style(), want.style);
    EXPECT_EQ(font.Color(), want.color);
}

// Builds a new box for each test and owns it, since the box is created with a null owner. A
// derived fixture that needs something in place before the box exists must set it up first and
// then call this SetUp.
class AboutBoxTest : public ::testing::Test {
  protected:
    void SetUp() override { box = std::make_unique<TAboutBox>(nullptr); }
    std::unique_ptr<TAboutBox> box;
};

// Places, parents, captions and tab orders are the form file's (tests/app/test_form_layouts.cpp).
TEST_F(AboutBoxTest, LayoutAsDescribed) {
    EXPECT_EQ(box->Name(), "AboutBox");
    EXPECT_EQ(box->Caption(), "About");
    EXPECT_EQ(box->BorderStyle(), bsDialog);
    EXPECT_EQ(box->BorderIcons(), biSystemMenu);
    EXPECT_EQ(box->Position(), poScreenCenter);
    ExpectFont(*box->Font(), {"System", 16, 0, clWindowText});
    EXPECT_EQ(box->ActiveControl(), box->OKButton);

    // Declaration order is creation order.
    const char* names[] = {"OKButton", "Timer1", "SecretPanel1", "Button1", "CreditsArea"};
    // Fatal on a mismatch, because the loop below indexes the components up to 4.
    ASSERT_EQ(box->ComponentCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(box->Components(i)->Name(), names[i]);

    TBitBtn& ok = *box->OKButton;
    EXPECT_EQ(ok.Kind(), bkOK);
    EXPECT_EQ(ok.Caption(), "OK");
    EXPECT_TRUE(ok.Default());
    EXPECT_EQ(ok.ModalResult(), mrOk);
    EXPECT_EQ(ok.Margin(), 2);
    ExpectFont(*ok.Font(), {"MS Sans Serif", 15, fsBold, clBlack});

    TSecretPanel& panel = *box->SecretPanel1;
    EXPECT_EQ(panel.BevelOuter(), bvRaised);
    EXPECT_EQ(panel.BevelInner(), bvLowered);
    EXPECT_EQ(panel.BevelWidth(), 1);
    EXPECT_EQ(panel.BorderWidth(), 0);
    EXPECT_EQ(panel.Color(), clBtnFace);
    ExpectFont(*panel.Font(), {"System", 13, fsBold | fsItalic, clMaroon});
    EXPECT_TRUE(panel.Glyph()->Empty());
    EXPECT_EQ(panel.GlyphLayout(), glGlyphLeft);
    EXPECT_FALSE(panel.Active());

    EXPECT_EQ(box->Button1->Caption(), "Download latest version...");
    // The button takes its font from the box, so the next check repeats the values expected of the
    // box's own font.
    EXPECT_TRUE(box->Button1->ParentFont());
    ExpectFont(*box->Button1->Font(), {"System", 16, 0, clWindowText});

    EXPECT_EQ(box->Timer1->Interval(), 1000u);
    EXPECT_TRUE(box->Timer1->Enabled());
    // The restart timer already runs in a box that has never been shown, while the panel is still
    // idle.
    EXPECT_TRUE(box->Timer1->Running());
}

// Screen readers get the credits line by line, without blank lines and rules, and the arrow keys
// step through them.
TEST_F(AboutBoxTest, CreditsAreReadLineByLine) {
    TAccessibleArea& area = *box->CreditsArea;
    std::vector<std::string> spoken;
    // Builds the expected cells from the panel's own lines: a line made up only of underscores is
    // a rule and is dropped, as is an empty one. The order is kept, so cell i must be the i-th
    // line that remains.
    for (const std::string& line : box->SecretPanel1->Lines()->ToVector())
        if (!line.empty() && line.find_first_not_of('_') != std::string::npos)
            spoken.push_back(line);
    ASSERT_EQ(area.Rows(), int(spoken.size()));
    ASSERT_EQ(area.Columns(), 1);
    for (int i = 0; i < area.Rows(); ++i) EXPECT_EQ(area.CellName(i), spoken[std::size_t(i)]);
    EXPECT_EQ(area.CellName(0), "P E N T I X");
    EXPECT_TRUE(area.TabStop());
    // The steps build on each other, starting from cell 0: down, down, up gives 1, 2, 1. Down on
    // the last cell and up on the first stay where they are, and page down from cell 0 goes
    // straight to the last.
    const struct {
        int key, cell;
    } steps[] = {{VK_DOWN, 1},
                 {VK_DOWN, 2},
                 {VK_UP, 1},
                 {VK_END, area.Rows() - 1},
                 {VK_DOWN, area.Rows() - 1},
                 {VK_HOME, 0},
                 {VK_UP, 0},
                 {VK_NEXT, area.Rows() - 1}};
    for (const auto& step : steps) {
        // KeyDown takes the key by reference and sets it to 0 once it has used it, so each step
        // needs a copy that can be changed. Keys that move nothing, such as down on the last cell,
        // are used up as well.
        int key = step.key;
        area.KeyDown(key, 0);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(area.CurrentCell(), step.cell) << step.key;
    }
    int enter = VK_RETURN;
    area.KeyDown(enter, 0);
    EXPECT_EQ(enter, VK_RETURN) << "Enter still reaches the dialog's OK";
}

TEST_F(AboutBoxTest, CreditsHold57Lines) {
    const TStrings& lines = *box->SecretPanel1->Lines();
    ASSERT_EQ(lines.Count(), 57);
    const std::string sep(23, '_');
    using namespace Packager;
    const std::pair<int, std::string> fixed[] = {
        {5, "P E N T I X"},
        {7, "Japanese national game"},
        {9, "version 2.1 for Windows 95"},
        {11, std::string("designed by ") + DesignerName},
        {13, "&"},
        {15, DevelopmentToolLine},
        {17, sep},
        {19, DesignerOrganisation[0]},
        {20, DesignerOrganisation[1]},
        {21, DesignerOrganisation[2]},
        {23, "E-mail:"},
        {24, DesignerEmail},
        {26, sep},
        {28, "Credits:"},
        {30, "Animation"},
        {31, Animator},
        {33, ComponentsHeading},
        {34, ComponentsAuthor},
        {36, sep},
        {38, DistributorHeading},
        {40, DistributorCopyright},
        {42, DistributorContact},
        {43, DistributorAddress[0]},
        {44, DistributorAddress[1]},
        {45, DistributorAddress[2]},
        {47, "WWW:"},
        {48, DistributorWeb},
        {50, "E-mail:"},
        {51, DistributorEmail},
        {53, "Tel./Fax:"},
        {54, DistributorTelFax},
        {56, sep},
    };
    std::vector<std::string> expected(57);
    for (const auto& [line, text] : fixed) expected[line - 1] = text;
    EXPECT_EQ(lines.ToVector(), expected);
    // The development tool's line ends in exactly two spaces.
    const std::string tool = lines.Get(14);
    // Keeps the size - 2 and size - 3 below from wrapping round on a shorter string.
    ASSERT_GE(tool.size(), 3u);
    EXPECT_EQ(tool.substr(tool.size() - 2), "  ");
    EXPECT_NE(tool[tool.size() - 3], ' ');
}

TEST_F(AboutBoxTest, PanelTextArea) {
    // The text area is asked for while the panel is active, the state in which the credits scroll.
    box->SecretPanel1->SetActive(true);
    EXPECT_EQ(box->SecretPanel1->TextRect(), Rect(8, 5, 436, 142));
}

// The first run starts when the dialog is shown, from the first line.
TEST_F(AboutBoxTest, ShowingStartsTheCredits) {
    // Both start with values that fail the checks below, so the test cannot pass if the handler is
    // never called.
    bool activeWhenShown = false;
    int offsetWhenShown = -1;
    // The handler is called while the box is shown and ends ShowModal by setting a modal result.
    // It must be in place before ShowModal is called.
    pfm::testing::ScopedModalHandler handler([&](TForm& form) {
        activeWhenShown = box->SecretPanel1->Active();
        offsetWhenShown = box->SecretPanel1->ScrollOffset();
        form.SetModalResult(mrOk);
    });
    EXPECT_FALSE(box->SecretPanel1->Active());
    EXPECT_EQ(box->ShowModal(), mrOk);
    EXPECT_TRUE(activeWhenShown);
    EXPECT_EQ(offsetWhenShown, 0);
}

TEST_F(AboutBoxTest, OkButtonClosesWithOk) {
    // Sets no result itself: the mrOk that ShowModal returns has to come from the button's click.
    pfm::testing::ScopedModalHandler handler([&](TForm&) { box->OKButton->Click(); });
    EXPECT_EQ(box->ShowModal(), mrOk);
}

// A run moves the credits by 56 line heights; the restart timer starts the next run from the
// first line and does nothing while one is in progress.
TEST_F(AboutBoxTest, RestartTimerLoopsTheCredits) {
    TSecretPanel& panel = *box->SecretPanel1;
    int stops = 0;
    panel.OnStopPlay = [&](TObject*) { ++stops; };
    // Calls the show handler directly, which starts the run without entering a modal loop. The
    // ticks are then made by hand, so the test does not depend on real time.
    box->FormShow(box.get());
    ASSERT_TRUE(panel.Active());
    for (int i = 0; i < 10; ++i) panel.PlayTimer()->Tick();
    // The run is in progress, so this tick must neither restart it nor move it: the offset stays
    // at the 10 reached by the ten ticks above.
    box->Timer1->Tick();
    EXPECT_EQ(panel.ScrollOffset(), 10);

    // Starts at 10 to include the ticks already made. The limit of 100000 ends the loop if the run
    // never stops.
    int ticks = 10;
    while (panel.Active() && ticks < 100000) {
        panel.PlayTimer()->Tick();
        ++ticks;
    }
    // Each tick moves the text by one, and the run takes one tick more than the distance. With a
    // line height of 16, for example, that is 56 * 16 + 1 = 897 ticks.
    EXPECT_EQ(ticks, 56 * panel.LineHeight() + 1);
    EXPECT_EQ(stops, 1);

    box->Timer1->Tick();
    EXPECT_TRUE(panel.Active());
    EXPECT_EQ(panel.ScrollOffset(), 0);
    // An offset of 0 alone would not show that the new run moves, so one more tick must bring it
    // to 1.
    panel.PlayTimer()->Tick();
    EXPECT_EQ(panel.ScrollOffset(), 1);
    // The handler refers to the local counter, while the panel lives on in the fixture with a run
    // still in progress. Clearing it makes sure that no late call reaches a variable that is gone.
    panel.OnStopPlay = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The download page

class DownloadPageTest : public AboutBoxTest {
  protected:
    // Replaces the static OpenPage hook before the box is built, so no click reaches the desktop
    // and each path is recorded in opened instead.
    void SetUp() override {
        oldOpen = TAboutBox::OpenPage;
        TAboutBox::OpenPage = [this](const std::string& path) { opened.push_back(path); };
        AboutBoxTest::SetUp();
    }
    // The hook is shared by all boxes and captures this fixture, so it has to be put back before
    // the fixture is destroyed.
    void TearDown() override { TAboutBox::OpenPage = oldOpen; }
    fs::path Page() const { return folder / "homepage.htm"; }

    // The order of these members matters: folder and privateRuntime are initialised from scratch.
    // Destruction runs in reverse, so the environment variable is released before the folder.
    testfiles::TempDir scratch{"pentix-about"};
    const fs::path folder = scratch.Path();
    testfiles::ScopedEnv privateRuntime{"XDG_RUNTIME_DIR", scratch.Path()};
    std::function<void(const std::string&)> oldOpen;
    std::vector<std::string> opened;
};

// The page as it must be written (tests/dialogs/download_page.htm.in).
std::string ExpectedPage() {
    return ReadBytes(PENTIX_DOWNLOAD_PAGE);
}

TEST_F(DownloadPageTest, WritesThePageByteForByteAndOpensIt) {
    box->Button1->Click();
    EXPECT_EQ(ReadBytes(Page()), ExpectedPage());
    EXPECT_EQ(opened, std::vector<std::string>{Page().string()});
    struct stat st {};
    ASSERT_EQ(stat(Page().c_str(), &st), 0);
    // The mask leaves only the permission bits: the owner may read and write, and nobody else has
    // access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(box->ModalResult(), mrNone);  // the dialog stays open
}

TEST_F(DownloadPageTest, EveryClickRewritesTheWholePage) {
    // Puts 5000 other bytes where the page goes. If a click left any of them behind, the
    // comparison with the expected page would fail.
    WriteBytes(Page(), std::string(5000, 'x'));
    box->Button1Click(box->Button1);
    box->Button1Click(box->Button1);
    const std::string page = ReadBytes(Page());
    EXPECT_EQ(page, ExpectedPage());
    std::size_t lines = 0;
    // Counts the CRLF pairs, moving on by 2 so that the search resumes after the pair just found.
    for (std::size_t at = page.find("\r\n"); at != std::string::npos;
         at = page.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 22u);
    // The closing tag has 7 characters and the line end 2, hence 9: the page ends with a line
    // break and nothing after it.
    EXPECT_EQ(page.substr(page.size() - 9), "</html>\r\n");
    EXPECT_EQ(opened.size(), 2u);
}

// A page that cannot be written is reported in the application's error box, naming the file,
// and nothing is handed to the desktop: a planted link (whose target stays as it was), a second
// link to the page, a FIFO, a folder.
TEST_F(DownloadPageTest, APageThatCannotBeWrittenIsReportedAndNotOpened) {
    const fs::path victim = folder / "victim.txt";
    auto writeVictim = [&] { WriteBytes(victim, "keep me"); };
    // Each entry puts something other than an ordinary file with a single name at the page's path.
    // The actions capture by reference and run later, inside the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> plants = {
        {"symbolic link", [&] { fs::create_symlink(victim, Page()); }},
        {"dangling link", [&] { fs::create_symlink(folder / "new.txt", Page()); }},
        {"hard link", [&] { fs::create_hard_link(victim, Page()); }},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(Page().c_str(), 0600), 0); }},
        {"folder", [&] { fs::create_directory(Page()); }},
    };
    Application->SetTitle("Pentix");
    for (const auto& [what, plant] : plants) {
        SCOPED_TRACE(what);
        // Clears what the previous round planted. For a symbolic link this removes the link itself
        // and not its target.
        fs::remove_all(Page());
        // Has to come before the plant, because a hard link can only be made to a file that
        // exists.
        writeVictim();
        plant();
        std::vector<pfm::testing::MessageBoxCall> boxes;
        pfm::testing::ScopedMessageBoxHandler answer([&](const pfm::testing::MessageBoxCall& c) {
            boxes.push_back(c);
            return 1;
        });
        // Clicks the underlying Qt button, so the failure has to travel from a real click signal
        // to the error box instead of being caught in the test.
        box->Button1->Button()->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Unable to write to " + Page().string() + ".");
        EXPECT_EQ(boxes[0].caption, "Pentix");
        // The list is not cleared between rounds, so it must stay empty through all of them.
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(ReadBytes(victim), "keep me");
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(fs::exists(folder / "new.txt"));
    }
}

// Without a private runtime folder the page is not written straight into the shared temporary
// folder, where another user could swap it before the desktop opens it, but into a folder of
// our own inside it, which later clicks use again.
TEST_F(DownloadPageTest, InASharedTemporaryFolderThePageGetsAFolderOfItsOwn) {
    const fs::path shared = folder / "shared", open = folder / "open";
    fs::create_directory(shared);
    fs::create_directory(open);
    // Sets the modes explicitly, because those given at creation are reduced by the umask. The 1
    // in 01777 is the sticky bit, usual for a shared temporary folder.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    // Replaces the fixture's setting with a folder that everyone can write to. It must not count
    // as private, so the page has to go under TMPDIR.
    testfiles::ScopedEnv runtime("XDG_RUNTIME_DIR", open.string());
    testfiles::ScopedEnv tmpdir("TMPDIR", shared.string());
    box->Button1Click(box->Button1);
    box->Button1Click(box->Button1);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]);
    const fs::path page = opened[0];
    EXPECT_EQ(page.filename(), "homepage.htm");
    // The page lies exactly one level down, as in shared/pentix-.../homepage.htm, so two steps up
    // lead back to the shared folder.
    EXPECT_EQ(page.parent_path().parent_path(), shared);
    // Searching backwards from position 0 can only match at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(page.parent_path().filename().string().rfind("pentix-", 0), 0u);
    struct stat st {};
    // Uses lstat so that a symbolic link to a folder would show up as a link and fail the check
    // below.
    ASSERT_EQ(lstat(page.parent_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadBytes(page), ExpectedPage());
    EXPECT_TRUE(fs::is_empty(open));
}

}  // namespace
