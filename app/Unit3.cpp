#include "Unit3.h"

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <string>

#include "Animate.h"
#include "Nrg1.h"
#include "Profile.h"
#include "ResourcePaths.h"

namespace {

constexpr char kSection[] = "General";
constexpr char kSkillKey[] = "OpponentSkill";
constexpr char kFirstMoveKey[] = "YourFirstMove";
constexpr int kMinSkill = 1, kMaxSkill = 5;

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

void StoreLayout(TForm3& form);

}  // namespace

TForm3::TForm3(TComponent* Owner) : TForm(Owner) {
    StoreLayout(*this);
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    RadioButton1->OnClick = [this](TObject* Sender) { FormShow(Sender); };
    RadioButton2->OnClick = [this](TObject* Sender) { FormShow(Sender); };
    BitBtn1->OnClick = [this](TObject* Sender) { BitBtn1Click(Sender); };
    FinishCreate();
}

void TForm3::FormCreate(TObject*) {
    // The scroll bar keeps a hand-edited value at the nearer end of its scale.
    ScrollBar1->SetPosition(Form1->OpponentSkill);
    // Checking a radio button clicks it, which starts the matching animation.
    if (Form1->YourFirstMove)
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
    Form1->YourFirstMove = RadioButton1->Checked() ? 1 : 0;
    Form1->OpponentSkill = ScrollBar1->Position();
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
    ini.Commit();
}

namespace {

template <class T>
T* Make(TForm3& form, TWinControl* parent, const char* name, int left, int top, int width,
        int height) {
    T* control = new T(&form);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

TAnimateImage* MakeAnimation(TForm3& form, TPanel* parent, const char* name, int left, int top,
                             int size, const char* strip, int frames, TColor transparent) {
    auto* image = Make<TAnimateImage>(form, parent, name, left, top, size, size);
    // Read as stored data, past the Glyph setter: the frame count and colour are stored too.
    image->Glyph()->LoadFromFile(strip);
    image->SetNumGlyphs(frames);
    image->SetTransparentColor(transparent);
    image->SetTabOrder(0);
    return image;
}

// The stored layout of the options dialog: fixed dialog frame, Arial bold 17 px, pixel sizes.
void StoreLayout(TForm3& f) {
    f.SetName("Form3");
    f.SetBorderStyle(bsDialog);
    f.SetBorderIcons(biSystemMenu);
    f.SetCaption("Options");
    f.SetClientSize(340, 251);
    f.SetColor(clBtnFace);
    f.Font()->SetName("Arial");
    f.Font()->SetHeight(17);
    f.Font()->SetStyle(fsBold);
    f.Font()->SetColor(clBlack);
    f.SetPosition(poScreenCenter);
    f.SetScaled(false);

    f.GroupBox1 = Make<TGroupBox>(f, &f, "GroupBox1", 8, 8, 217, 97);
    f.GroupBox1->SetCaption("First move");
    f.GroupBox1->SetTabOrder(0);
    f.RadioButton1 = Make<TRadioButton>(f, f.GroupBox1, "RadioButton1", 16, 32, 113, 25);
    f.RadioButton1->SetCaption("You");
    f.RadioButton1->SetTabOrder(0);
    f.RadioButton2 = Make<TRadioButton>(f, f.GroupBox1, "RadioButton2", 16, 56, 113, 25);
    f.RadioButton2->SetCaption("Opponent");
    f.RadioButton2->SetTabOrder(1);

    f.Panel1 = Make<TPanel>(f, &f, "Panel1", 8, 120, 217, 121);
    f.Panel1->SetBevelInner(bvRaised);
    f.Panel1->SetBevelOuter(bvLowered);
    f.Panel1->SetCaption("");
    f.Panel1->SetTabOrder(1);
    f.Label1 = Make<TLabel>(f, f.Panel1, "Label1", 45, 16, 129, 19);
    f.Label1->SetCaption("Opponent's skill");
    f.ScrollBar1 = Make<TScrollBar>(f, f.Panel1, "ScrollBar1", 16, 48, 185, 22);
    f.ScrollBar1->SetKind(sbHorizontal);
    f.ScrollBar1->SetParams(1, 1, 5);
    f.ScrollBar1->SetTabOrder(0);
    f.Label2 = Make<TLabel>(f, f.Panel1, "Label2", 8, 80, 47, 19);
    f.Label2->SetCaption("Dumb");
    f.Label3 = Make<TLabel>(f, f.Panel1, "Label3", 160, 80, 40, 19);
    f.Label3->SetCaption("Guru");

    f.BitBtn1 = Make<TBitBtn>(f, &f, "BitBtn1", 240, 160, 89, 33);
    f.BitBtn1->SetKind(bkOK);
    f.BitBtn1->SetCaption("OK");
    f.BitBtn1->SetDefault(true);
    f.BitBtn1->SetTabOrder(2);
    f.BitBtn2 = Make<TBitBtn>(f, &f, "BitBtn2", 240, 208, 89, 33);
    f.BitBtn2->SetKind(bkCancel);
    f.BitBtn2->SetCaption("Cancel");
    f.BitBtn2->SetCancel(true);
    f.BitBtn2->SetModalResult(mrCancel);
    f.BitBtn2->SetTabOrder(3);

    // Which animation shows depends on the opener; FormShow picks one of the two panels.
    f.Panel2 = Make<TPanel>(f, &f, "Panel2", 240, 17, 87, 88);
    f.Panel2->SetCaption("");
    f.Panel2->SetVisible(false);
    f.Panel2->SetTabOrder(4);
    f.AnimateImage1 = MakeAnimation(f, f.Panel2, "AnimateImage1", 10, 10, 66,
                                    ResourcePaths::AnimHead, 3, clWhite);
    f.Panel3 = Make<TPanel>(f, &f, "Panel3", 240, 16, 89, 89);
    f.Panel3->SetCaption("");
    f.Panel3->SetVisible(false);
    f.Panel3->SetTabOrder(5);
    f.AnimateImage2 = MakeAnimation(f, f.Panel3, "AnimateImage2", 12, 13, 65,
                                    ResourcePaths::AnimMouse, 2, clYellow);
}

}  // namespace
