// Stored form data: faults reported with their line, properties written in declaration order,
// references resolved once everything exists, fields and handlers bound through the class table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "widgets/Buttons.h"
#include "widgets/ExtCtrls.h"
#include "widgets/FormLoader.h"
#include "widgets/Menus.h"
#include "widgets/StdCtrls.h"

namespace {

// Records the order in which its properties are written, and whether the form was loading then.
std::vector<std::string> Written;
class TProbe : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    // The suffix is added when csLoading is clear, so one comparison of Written with the bare
    // names checks both the order of the writes and that the form was still loading at each of
    // them.
    void Note(const std::string& what) {
        Written.push_back(what + ((ComponentState() & csLoading) ? "" : " (not loading)"));
    }
};

// Registered while the program's globals are initialised, so the tests can name TProbe in form
// data by the time they run. The setters ignore the value and note just the name. The order of
// this list is the declaration order that the reading test expects, whatever order the form text
// uses.
const pfm::TKindRegistration kProbeKind(pfm::NewKind(
    "TProbe", "TGraphicControl", [](TComponent* owner) { return new TProbe(owner); },
    pfm::TPlacement::Control, false,
    {
        pfm::IntegerProperty<TProbe>("First", 0, [](TProbe& c, long long) { c.Note("First"); }),
        pfm::IntegerProperty<TProbe>("Second", 0, [](TProbe& c, long long) { c.Note("Second"); }),
        pfm::IntegerProperty<TProbe>("Third", 0, [](TProbe& c, long long) { c.Note("Third"); }),
    }));

// The pointers start as null and are filled by ReadForm through the class table below. The
// constructor does not call FinishCreate, so a form stays in its loading state until a test ends
// it. Panel1, Label1 and Timer1 of the sample data have no field here and are looked up with
// FindComponent.
class TProbeForm : public TForm {
  public:
    explicit TProbeForm(TComponent* owner) : TForm(owner) {}
    TButton* Button1 = nullptr;
    TProbe* Probe1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* File1 = nullptr;
    int clicks = 0, mouseDowns = 0;
    void Button1Click(TObject*) { ++clicks; }
    // Takes other arguments than Button1Click on purpose: naming it in an OnClick must be reported
    // as a handler of another event.
    void Probe1MouseDown(TObject*, TMouseButton, TShiftState, int, int) { ++mouseDowns; }
};

using F = TProbeForm;
// The name ties this table to the text after the colon in "form ProbeForm: TProbeForm". Each field
// listed here needs a component of the same name and a fitting kind in the data; leaving one out
// of the data is an error, as the field test below shows.
const pfm::TFormClassRegistration kProbeClass({
    "TProbeForm",
    {pfm::Field("Button1", &F::Button1), pfm::Field("Probe1", &F::Probe1),
     pfm::Field("MainMenu1", &F::MainMenu1), pfm::Field("File1", &F::File1)},
    {pfm::Handler("Button1Click", &F::Button1Click),
     pfm::Handler("Probe1MouseDown", &F::Probe1MouseDown)},
});

// A form that uses every part of the format; each fault case below changes one line of it.
const std::string kGood = R"(# a comment
form ProbeForm: TProbeForm
  Caption = "Probe \"one\""
  ClientWidth = 300
  Menu = MainMenu1   # a component further down
  BorderIcons = [biSystemMenu]

Button1: TButton in ProbeForm (10, 20, 75, 25)
  OnClick = Button1Click
  Caption = "Go"
Probe1: TProbe in ProbeForm (100, 20, 30, 30)
  Third = 3
  First = 1
  Second = 2
  OnMouseDown = Probe1MouseDown
Panel1: TPanel in ProbeForm (10, 60, 100, 30)
Label1: TLabel in Panel1 (2, 2, 50, 17)
  Caption = "in the panel"
MainMenu1: TMainMenu
File1: TMenuItem in MainMenu1
  Caption = "&File"
Timer1: TTimer
  Enabled = false
)";

// Changes the first occurrence only, in its own copy of the text, so kGood stays intact for the
// next case. A pattern that is not found fails the expectation, and replace then throws
// std::out_of_range, so a case cannot quietly test unchanged data after kGood is edited.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

struct Fault {
    const char* what;
    std::string text;
    int line;
    const char* message;
    std::size_t count = 1;  // faults found in all
};

TEST(FormData, EveryFaultNamesItsLine) {
    const Fault faults[] = {
        {"no form first", Replace(kGood, "form ProbeForm", "ProbeForm"), 2, "starts with"},
        {"unterminated string", Replace(kGood, "\"Go\"", "\"Go"), 10, "unterminated"},
        {"unknown character", Replace(kGood, "= 300", "= 300;"), 4, "unexpected character"},
        {"property without an item", "  Caption = \"x\"\n", 1, "before any component"},
        {"missing bounds part", Replace(kGood, "75, 25)", "75)"), 8, "expected ','"},
        {"unclosed list", Replace(kGood, "[biSystemMenu]", "[biSystemMenu"), 6, "unclosed"},
        {"unknown class", Replace(kGood, ": TProbeForm", ": TNoForm"), 2, "no form class",
         3},  // and the two handlers it would have
        {"unknown kind", Replace(kGood, "TButton in", "TKnob in"), 8, "no component kind"},
        {"unknown property", Replace(kGood, "  Third = 3", "  Fourth = 3"), 12, "no property"},
        {"wrong type", Replace(kGood, "ClientWidth = 300", "ClientWidth = \"wide\""), 4,
         "takes a number"},
        {"unknown name of a set", Replace(kGood, "biSystemMenu]", "biSystem]"), 6, "set"},
        {"a default stored", Replace(kGood, "Enabled = false", "Enabled = true"), 23,
         "declared default"},
        {"given twice", Replace(kGood, "  Second = 2", "  First = 2"), 14, "given twice"},
        {"parent further down", Replace(kGood, "in Panel1", "in Panel9"), 17, "no component"},
        {"parent holds no controls",
         Replace(kGood, "Label1: TLabel in Panel1", "Label1: TLabel in Button1"), 17,
         "cannot hold"},
        {"control without bounds", Replace(kGood, " (100, 20, 30, 30)", ""), 11, "bounds"},
        {"timer with a parent", Replace(kGood, "Timer1: TTimer", "Timer1: TTimer in ProbeForm"), 22,
         "takes no parent"},
        {"menu item outside a menu",
         Replace(kGood, "TMenuItem in MainMenu1", "TMenuItem in Panel1"), 20, "no menu"},
        {"name used twice", Replace(kGood, "Label1: TLabel", "Probe1: TLabel"), 17, "twice"},
        {"unknown handler", Replace(kGood, "= Button1Click", "= Button2Click"), 9, "no handler"},
        {"handler of another event", Replace(kGood, "= Button1Click", "= Probe1MouseDown"), 9,
         "other arguments"},
        {"reference to nothing", Replace(kGood, "Menu = MainMenu1", "Menu = MainMenu2"), 5,
         "no component"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        std::vector<pfm::EFormDataError> errors;
        try {
            // A fault can arrive in two ways: thrown while the text is parsed, or returned in the
            // list from the check. The catch turns a thrown one into a list of one, so the same
            // expectations serve both.
            errors = pfm::CheckFormData(pfm::ParseFormData(f.text, "probe.form"));
        } catch (const pfm::EFormDataError& e) {
            errors.push_back(e);
        }
        // Must stop the test on a mismatch, because the lines below read errors[0], which an empty
        // list does not have.
        ASSERT_EQ(errors.size(), f.count);
        EXPECT_EQ(errors[0].line, f.line) << errors[0].what();
        EXPECT_NE(errors[0].message.find(f.message), std::string::npos) << errors[0].what();
        EXPECT_EQ(
            std::string(errors[0].what()).rfind("probe.form:" + std::to_string(f.line) + ": ", 0),
            0u);
        // A window is never built from faulty data.
        TProbeForm form(nullptr);
        // Parsing belongs inside the expectation too, since some faults are thrown there and
        // ReadForm is not reached.
        EXPECT_THROW(
            {
                const pfm::TFormData data = pfm::ParseFormData(f.text, "probe.form");
                pfm::ReadForm(form, data);
            },
            pfm::EFormDataError);
    }
    // The unchanged text has no faults, which shows that those found above come from the replaced
    // part.
    EXPECT_TRUE(pfm::CheckFormData(pfm::ParseFormData(kGood, "probe.form")).empty());
}

TEST(FormData, ReadingBuildsTheFormInDeclarationOrder) {
    // Written is shared by the whole file, and other tests that read a form with a TProbe can
    // leave names in it.
    Written.clear();
    TProbeForm form(nullptr);
    pfm::ReadForm(form, pfm::ParseFormData(kGood, "probe.form"));

    // The file gives Third, First, Second; the kind declares them First, Second, Third. All are
    // written while the form is still loading.
    EXPECT_EQ(Written, (std::vector<std::string>{"First", "Second", "Third"}));
    // Reading alone does not end loading; the caller has to follow it with FinishCreate.
    EXPECT_TRUE(form.ComponentState() & csLoading);
    form.FinishCreate();
    EXPECT_FALSE(form.ComponentState() & csLoading);

    EXPECT_EQ(form.Name(), "ProbeForm");
    EXPECT_EQ(form.Caption(), "Probe \"one\"");
    EXPECT_EQ(form.ClientWidth(), 300);
    EXPECT_EQ(form.ClientHeight(), 240);  // not stored: as constructed
    EXPECT_EQ(form.BorderIcons(), biSystemMenu);
    EXPECT_EQ(form.Menu(), form.MainMenu1);  // named above the menu it names

    // Created in the file's order, owned by the form, each field filled.
    const char* names[] = {"Button1", "Probe1", "Panel1", "Label1", "MainMenu1", "File1", "Timer1"};
    // Checked before the loop, which indexes the components up to 6.
    ASSERT_EQ(form.ComponentCount(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(form.Components(i)->Name(), names[i]);
    ASSERT_NE(form.Button1, nullptr);
    EXPECT_EQ(form.Button1->BoundsRect(), Bounds(10, 20, 75, 25));
    EXPECT_EQ(form.Button1->Parent(), &form);
    auto* label = dynamic_cast<TLabel*>(form.FindComponent("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), form.FindComponent("Panel1"));
    // A top-level menu item hangs from the menu's root item, not from the menu component itself,
    // although the data says "in MainMenu1".
    EXPECT_EQ(form.File1->Parent(), form.MainMenu1->Items());
    EXPECT_FALSE(dynamic_cast<TTimer*>(form.FindComponent("Timer1"))->Enabled());

    // Handlers are the form's own members.
    form.Button1->Click();
    form.Probe1->MouseDown(mbLeft, 0, 1, 1);
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(form.mouseDowns, 1);
}

// The data is sound in itself, so parsing stays outside the try block; the mismatch appears when
// ReadForm matches the components with the form's fields. Renaming File1 to Edit1, for instance,
// leaves the File1 field with nothing to point to.
TEST(FormData, AFieldOfAnotherKindOrWithoutAComponentIsAnError) {
    struct {
        std::string text;
        // An empty message marks a case that must load without an error.
        const char* message;
    } cases[] = {
        {Replace(kGood, "Button1: TButton", "Button1: TBitBtn"), ""},  // a TButton: fine
        {Replace(kGood, "Button1: TButton in ProbeForm (10, 20, 75, 25)",
                 "Button1: TPanel in ProbeForm (10, 20, 75, 25)"),
         "not of the kind"},
        {Replace(kGood, "File1: TMenuItem", "Edit1: TMenuItem"), "no component File1"},
    };
    for (const auto& c : cases) {
        TProbeForm form(nullptr);
        const pfm::TFormData data = pfm::ParseFormData(c.text, "probe.form");
        if (!*c.message) {
            EXPECT_NO_THROW(pfm::ReadForm(form, data));
            continue;
        }
        try {
            pfm::ReadForm(form, data);
            // Reached only when ReadForm returns normally; without it, a missing exception would
            // go unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const pfm::EFormDataError& e) {
            EXPECT_NE(e.message.find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(FormData, AMissingPictureOrResourceIsReported) {
    const std::string text = Replace(kGood, "Timer1: TTimer\n  Enabled = false\n",
                                     "Image1: TImage in ProbeForm (1, 1, 2, 2)\n"
                                     "  Picture = \":/no/such.png\"\n");
    const auto errors = pfm::CheckFormData(pfm::ParseFormData(text, "probe.form"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 23);
    // Reading a resource that is not there has no line of form data to name, so it raises the
    // general platform error instead.
    EXPECT_THROW(pfm::ReadResourceText(":/no/such.form"), pfm::EPlatformError);
}

}  // namespace
