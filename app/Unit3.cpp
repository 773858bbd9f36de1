#include "app/Unit3.h"

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <string>

#include "controls/Animate.h"
#include "engine/EngineTypes.h"
#include "files/Profile.h"
#include "resources/ResourcePaths.h"
#include "widgets/Accessible.h"
#include "widgets/FormLoader.h"
#include "widgets/ScreenReader.h"

namespace {

constexpr char kSection[] = "General";
constexpr char kSkillKey[] = "OpponentSkill";
constexpr char kFirstMoveKey[] = "YourFirstMove";
using Engine::kMaxSkill;
using Engine::kMinSkill;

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

// The names the form data gives the dialog's components and handlers.
using F = TForm3;
const pfm::TFormClassRegistration kForm3Class({
    "TForm3",
    {
        pfm::Field("GroupBox1", &F::GroupBox1),
        pfm::Field("RadioButton1", &F::RadioButton1),
        pfm::Field("RadioButton2", &F::RadioButton2),
        pfm::Field("Panel1", &F::Panel1),
        pfm::Field("Label1", &F::Label1),
        pfm::Field("ScrollBar1", &F::ScrollBar1),
        pfm::Field("Label2", &F::Label2),
        pfm::Field("Label3", &F::Label3),
        pfm::Field("BitBtn1", &F::BitBtn1),
        pfm::Field("BitBtn2", &F::BitBtn2),
        pfm::Field("Panel2", &F::Panel2),
        pfm::Field("AnimateImage1", &F::AnimateImage1),
        pfm::Field("Panel3", &F::Panel3),
        pfm::Field("AnimateImage2", &F::AnimateImage2),
    },
    {
        pfm::Handler("FormCreate", &F::FormCreate),
        pfm::Handler("FormShow", &F::FormShow),
        pfm::Handler("BitBtn1Click", &F::BitBtn1Click),
    },
});

}  // namespace

TForm3::TForm3(TComponent* Owner, int& skill, int& firstMove)
    : TForm(Owner), OpponentSkill(skill), YourFirstMove(firstMove) {
    pfm::ReadForm(*this, ResourcePaths::Form3);
    NameControls(*this);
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
