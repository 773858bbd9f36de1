#pragma once
// The options dialog (who opens, the computer's skill) and the settings file that keeps both
// options between runs.
#include "widgets/Buttons.h"
#include "widgets/ExtCtrls.h"
#include "widgets/Forms.h"
#include "widgets/StdCtrls.h"

class TAnimateImage;

// Shows the two options the game keeps (the main window's OpponentSkill and YourFirstMove) and
// writes them back when OK is pressed.
class TForm3 : public TForm {
  public:
    TForm3(TComponent* Owner, int& skill, int& firstMove);
    TGroupBox* GroupBox1;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TPanel* Panel1;
    TLabel* Label1;
    TScrollBar* ScrollBar1;
    TLabel* Label2;
    TLabel* Label3;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TPanel* Panel2;
    TAnimateImage* AnimateImage1;
    TPanel* Panel3;
    TAnimateImage* AnimateImage2;
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void BitBtn1Click(TObject* Sender);

  private:
    int& OpponentSkill;
    int& YourFirstMove;
};

// Reads both options from the settings file: skill default 1 (a value outside 1..5 is brought
// to the nearer end, since the search is defined only for those depths), opener default 1.
void ReadOptions(int& OpponentSkill, int& YourFirstMove);
// Writes both options in one replace of the file, painting the windows while it waits for
// another writer. Throws pfm::EPlatformError("Unable to write to <file name>") when the file
// cannot be written; the old file is then left as it was.
void WriteOptions(int OpponentSkill, int YourFirstMove);
