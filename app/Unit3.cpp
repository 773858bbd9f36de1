#include "Unit3.h"

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <string>

#include "Accessible.h"
#include "Animate.h"
#include "Profile.h"
#include "ResourcePaths.h"
#include "ScreenReader.h"

namespace {

constexpr char kSection[] = "General";
constexpr char kSkillKey[] = "OpponentSkill";
constexpr char kFirstMoveKey[] = "YourFirstMove";
constexpr int kMinSkill = 1, kMaxSkill = 5;

// What screen readers say for each position of the skill bar; the ends are its labels.
constexpr const char* kSkillNames[] = {"Dumb", "Weak", "Fair", "Strong", "Guru"};

const char* SkillName(const TScrollBar* bar) {
    return kSkillNames[std::clamp(bar->Position(), kMinSkill, kMaxSkill) - kMinSkill];
}

void NameSkill(TScrollBar* bar) {
    pfm::SetAccessibleDescription(bar, SkillName(bar));
}

// Screen readers speak a scroll bar's new value as a number: the level's name follows it.
void AnnounceSkill(TForm3& form) {
    NameSkill(form.ScrollBar1);
    if (form.ScrollBar1->Focused()) pfm::Announce(&form, SkillName(form.ScrollBar1));
}

// Names and roles for screen readers; the standard controls already speak their captions.
void NameControls(TForm3& form) {
    pfm::SetAccessibleName(form.ScrollBar1, "Opponent's skill");
    NameSkill(form.ScrollBar1);
    form.ScrollBar1->OnChange = [&form](TObject*) { AnnounceSkill(form); };
    pfm::SetAccessibleRole(form.AnimateImage1, QAccessible::Graphic);
    pfm::SetAccessibleName(form.AnimateImage1, "Your opponent moves first");
    pfm::SetAccessibleRole(form.AnimateImage2, QAccessible::Graphic);
    pfm::SetAccessibleName(form.AnimateImage2, "You move first");
}

// Named after the program's own file, kept in the user's configuration folder.
pfm::TIniFile SettingsFile() {
    std::string program;
    if (QCoreApplication::instance())
        program = QCoreApplication::applicationFilePath().toStdString();
    if (program.empty()) {
        std::error_code error;
        program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    }
    return pfm::TIniFile(pfm::SettingsFileName(program.empty() ? "pentix" : program));
}

}  // namespace

// The stored layout of the options dialog.
TForm3::TForm3(TComponent* Owner, int& skill, int& firstMove)
    : TForm(Owner), OpponentSkill(skill), YourFirstMove(firstMove) {
    SetName("Form3");
    SetDialogFace({.caption = "Options",
                   .clientWidth = 340,
                   .clientHeight = 251,
                   .fontName = "Arial",
                   .fontHeight = 17,
                   .fontStyle = fsBold,
                   .fontColor = clBlack});

    GroupBox1 = NewControl<TGroupBox>("GroupBox1", this, 8, 8, 217, 97);
    GroupBox1->SetCaption("First move");
    GroupBox1->SetTabOrder(0);
    RadioButton1 = NewControl<TRadioButton>("RadioButton1", GroupBox1, 16, 32, 113, 25);
    RadioButton1->SetCaption("You");
    RadioButton1->SetTabOrder(0);
    RadioButton2 = NewControl<TRadioButton>("RadioButton2", GroupBox1, 16, 56, 113, 25);
    RadioButton2->SetCaption("Opponent");
    RadioButton2->SetTabOrder(1);

    Panel1 = NewControl<TPanel>("Panel1", this, 8, 120, 217, 121);
    Panel1->SetBevelInner(bvRaised);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetCaption("");
    Panel1->SetTabOrder(1);
    Label1 = NewControl<TLabel>("Label1", Panel1, 45, 16, 129, 19);
    Label1->SetCaption("Opponent's skill");
    ScrollBar1 = NewControl<TScrollBar>("ScrollBar1", Panel1, 16, 48, 185, 22);
    ScrollBar1->SetKind(sbHorizontal);
    ScrollBar1->SetParams(1, 1, 5);
    ScrollBar1->SetTabOrder(0);
    Label2 = NewControl<TLabel>("Label2", Panel1, 8, 80, 47, 19);
    Label2->SetCaption("Dumb");
    Label3 = NewControl<TLabel>("Label3", Panel1, 160, 80, 40, 19);
    Label3->SetCaption("Guru");

    BitBtn1 = NewControl<TBitBtn>("BitBtn1", this, 240, 160, 89, 33);
    BitBtn1->SetKind(bkOK);  // caption "OK", the default button, modal result OK
    BitBtn1->SetTabOrder(2);
    BitBtn2 = NewControl<TBitBtn>("BitBtn2", this, 240, 208, 89, 33);
    BitBtn2->SetKind(bkCancel);  // caption "Cancel", the cancel button, modal result Cancel
    BitBtn2->SetTabOrder(3);

    // Which animation shows depends on the opener; FormShow picks one of the two panels.
    Panel2 = NewControl<TPanel>("Panel2", this, 240, 17, 87, 88);
    Panel2->SetCaption("");
    Panel2->SetVisible(false);
    Panel2->SetTabOrder(4);
    AnimateImage1 = NewControl<TAnimateImage>("AnimateImage1", Panel2, 10, 10, 66, 66);
    // Read as stored data, past the Glyph setter: the frame count and colour are stored too.
    AnimateImage1->Glyph()->LoadFromFile(ResourcePaths::AnimHead);
    AnimateImage1->SetNumGlyphs(3);
    AnimateImage1->SetTransparentColor(clWhite);
    AnimateImage1->SetTabOrder(0);
    Panel3 = NewControl<TPanel>("Panel3", this, 240, 16, 89, 89);
    Panel3->SetCaption("");
    Panel3->SetVisible(false);
    Panel3->SetTabOrder(5);
    AnimateImage2 = NewControl<TAnimateImage>("AnimateImage2", Panel3, 12, 13, 65, 65);
    AnimateImage2->Glyph()->LoadFromFile(ResourcePaths::AnimMouse);
    AnimateImage2->SetNumGlyphs(2);
    AnimateImage2->SetTransparentColor(clYellow);
    AnimateImage2->SetTabOrder(0);

    NameControls(*this);
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    RadioButton1->OnClick = [this](TObject* Sender) { FormShow(Sender); };
    RadioButton2->OnClick = [this](TObject* Sender) { FormShow(Sender); };
    BitBtn1->OnClick = [this](TObject* Sender) { BitBtn1Click(Sender); };
    FinishCreate();
}

void TForm3::FormCreate(TObject*) {
    // The scroll bar keeps a hand-edited value at the nearer end of its scale.
    ScrollBar1->SetPosition(OpponentSkill);
    // Checking a radio button clicks it, which starts the matching animation.
    if (YourFirstMove)
        RadioButton1->SetChecked(true);
    else
        RadioButton2->SetChecked(true);
}

void TForm3::FormShow(TObject*) {
    if (RadioButton2->Checked()) {
        Panel2->Show();
        AnimateImage1->SetActive(true);
        Panel3->Hide();
        AnimateImage2->SetActive(false);
    } else {
        Panel3->Show();
        AnimateImage2->SetActive(true);
        Panel2->Hide();
        AnimateImage1->SetActive(false);
    }
}

void TForm3::BitBtn1Click(TObject*) {
    YourFirstMove = RadioButton1->Checked() ? 1 : 0;
    OpponentSkill = ScrollBar1->Position();
    Close();
}

void ReadOptions(int& OpponentSkill, int& YourFirstMove) {
    const pfm::TIniFile ini = SettingsFile();
    // The search is defined for depths 1 to 5 only; a larger one would not finish in a game.
    OpponentSkill = std::clamp<int>(ini.ReadInteger(kSection, kSkillKey, 1), kMinSkill, kMaxSkill);
    YourFirstMove = ini.ReadBool(kSection, kFirstMoveKey, true) ? 1 : 0;
}

void WriteOptions(int OpponentSkill, int YourFirstMove) {
    // One replace for both keys: a close cut short leaves the old pair or the new, never a mix.
    pfm::TIniBatch ini(SettingsFile());
    ini.WriteInteger(kSection, kSkillKey, OpponentSkill);
    ini.WriteBool(kSection, kFirstMoveKey, YourFirstMove != 0);
    // While the write waits for another writer of the file, the windows keep being painted.
    pfm::SetProfileWaitHook([] { Application->ProcessMessagesExceptInput(); });
    struct Unhook {
        ~Unhook() { pfm::SetProfileWaitHook({}); }
    } unhook;
    ini.Commit();
}
