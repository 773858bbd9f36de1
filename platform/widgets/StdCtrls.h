#pragma once
// Standard controls: thin wrappers of real Qt widgets with the properties the program uses.
// Geometry is exactly as set (in the parent's client coordinates); fonts come from Font().
#include <memory>
#include <string>

#include "base/Classes.h"
#include "widgets/Controls.h"

class QPushButton;
class QPlainTextEdit;
class QScrollBar;
class QRadioButton;
class QGroupBox;
class QLabel;

// A push button. A click (mouse, Space, Enter on the default button, Escape on the cancel
// button) calls Click(): the parent form's ModalResult := ModalResult (a non-zero result ends a
// modal form with it), then OnClick.
class TButton : public TWinControl {
  public:
    explicit TButton(TComponent* AOwner);  // 75 × 25, tab stop
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);  // Enter clicks it unless another button has the focus
    bool Cancel() const { return cancel_; }
    void SetCancel(bool isCancel);  // Escape clicks it
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    void Click() override;
    QPushButton* Button() const;

  protected:
    TButton(TComponent* AOwner, QPushButton* button);
    void TextChanged() override;

  private:
    void Connect();
    bool default_ = false, cancel_ = false;
    TModalResult modalResult_ = 0;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text box (QPlainTextEdit). Lines() is a live view of its text: each line is one
// entry; a change scrolls the changed line into view, as a caret placed there would.
class TMemo : public TWinControl {
  public:
    explicit TMemo(TComponent* AOwner);  // 185 × 89, editable, word wrap, no scroll bars
    ~TMemo() override;
    TStrings* Lines();
    void SetLines(const TStrings& lines) { Lines()->Assign(lines); }
    std::string Text() const;  // every line followed by "\n"
    void SetText(const std::string& text);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool want);
    bool Sunken() const { return sunken_; }  // three-dimensional sunken border (default true)
    void SetSunken(bool sunken);
    QPlainTextEdit* Edit() const;

  private:
    class MemoLines;
    std::unique_ptr<MemoLines> lines_;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true, wantTabs_ = false, sunken_ = true;
};

enum TScrollBarKind { sbHorizontal, sbVertical };

// A scroll bar. Position is kept within Min..Max; OnChange fires after Position changed (by
// code or by the user).
class TScrollBar : public TWinControl {
  public:
    explicit TScrollBar(TComponent* AOwner);  // horizontal, 121 × 16, 0..100, position 0
    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind kind);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMin(int min);
    void SetMax(int max);
    void SetPosition(int position);                  // clamped into Min..Max
    void SetParams(int position, int min, int max);  // Max below Min is raised to Min
    TNotifyEvent OnChange;
    QScrollBar* Bar() const;

  private:
    void Apply();
    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0, max_ = 100, position_ = 0, smallChange_ = 1, largeChange_ = 1;
    bool applying_ = false;
};

// A radio button. Checked := true (by code or a click) unchecks the other radio buttons of the
// same parent and then calls Click() once; Checked := false never clicks. Clicking a checked
// button does nothing.
class TRadioButton : public TWinControl {
  public:
    explicit TRadioButton(TComponent* AOwner);  // 113 × 17
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    QRadioButton* Radio() const;
    // The arrow keys move to the previous (-1) or next (+1) radio button of the same parent,
    // wrapping around, and check it: only the checked button of a group is a tab stop.
    void SelectSibling(int step);

  protected:
    void TextChanged() override;

  private:
    bool checked_ = false;
};

// A captioned frame that holds controls (QGroupBox); children are placed relative to its
// top-left corner.
class TGroupBox : public TWinControl {
  public:
    explicit TGroupBox(TComponent* AOwner);  // 185 × 105

  protected:
    void TextChanged() override;
};

// A text label (QLabel) in the control's colour and font. With AutoSize (default) it takes the
// size of its text (width of the text, height of the font's line) keeping its left and top.
class TLabel : public TWinControl {
  public:
    explicit TLabel(TComponent* AOwner);  // 65 × 17, AutoSize, left-justified
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);  // otherwise the label fills its area with Color
    QLabel* Label() const;

  protected:
    void TextChanged() override;
    void FontChanged() override;
    void ColorChanged() override;
    void Loaded() override;  // sizes to the text once the layout is complete

  private:
    void AdjustBounds();
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true, transparent_ = false;
};
