/*
 * Builds the tables that tie names in form data to the code that creates components and sets their
 * properties. StandardKinds returns one entry per kind; a kind names its base and lists what it
 * adds, so Caption for a TBitBtn is found in TControl's entry, by way of TButton and TWinControl.
 * A property entry joins a name and, where there is one, a default to a lambda or member pointer
 * that applies the value. No component is created here: the make functions and setters run later,
 * when the entries are used. ColorNames is a separate table of colour names and values.
 */
#include <QFile>
#include <QIcon>
#include <QString>

#include "widgets/Buttons.h"
#include "widgets/ExtCtrls.h"
#include "widgets/FormLoader.h"
#include "widgets/Menus.h"
#include "widgets/StdCtrls.h"

// The platform's own kinds of components, as form data names them, with their properties in
// declaration order and their declared defaults.
namespace pfm::detail {

using Names = std::vector<std::pair<std::string, long long>>;

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid and may be held. The values are widened to long long, the one value type Names has for
// colours and enumerations alike.
const Names& ColorNames() {
    static const Names names = {
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clOlive", clOlive},
        {"clNavy", clNavy},
        {"clPurple", clPurple},
        {"clTeal", clTeal},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clYellow", clYellow},
        {"clBlue", clBlue},
        {"clFuchsia", clFuchsia},
        {"clAqua", clAqua},
        {"clWhite", clWhite},
        {"clWindowText", clWindowText},
        {"clBtnFace", clBtnFace},
        {"clWindow", clWindow},
        {"clBtnText", clBtnText},
        {"clHighlight", clHighlight},
    };
    return names;
}

// Makes a new vector on each call and returns it by value, so a caller can change its copy without
// touching another's. Bases are pushed before the kinds that name them; keep that order when
// adding a kind, so that one pass through the list meets a base before what is built on it.
std::vector<TKindInfo> StandardKinds() {
    std::vector<TKindInfo> kinds;
    kinds.push_back(NewKind("TComponent", ""));

    // No make function is passed, so this entry offers no way to create a plain TControl; it is
    // there to give its properties to the kinds based on it.
    TKindInfo control = NewKind("TControl", "TComponent");
    // A font is stored whole or not at all: a control's own font starts as a copy of its
    // parent's, so no part of it has a default of its own.
    control.properties = {
        StringProperty<TControl>("Caption", "",
                                 [](TControl& c, const std::string& s) { c.SetCaption(s); }),
        ColorProperty<TControl>("Color", clBtnFace, [](TControl& c, TColor v) { c.SetColor(v); }),
        StringProperty<TControl>("Font.Name", std::nullopt,
                                 [](TControl& c, const std::string& s) { c.Font()->SetName(s); }),
        IntegerProperty<TControl>("Font.Height", std::nullopt,
                                  [](TControl& c, long long v) { c.Font()->SetHeight(int(v)); }),
        SetProperty<TControl>("Font.Style",
                              {{"fsBold", fsBold},
                               {"fsItalic", fsItalic},
                               {"fsUnderline", fsUnderline},
                               {"fsStrikeOut", fsStrikeOut}},
                              std::nullopt, [](TControl& c, int v) { c.Font()->SetStyle(v); }),
        ColorProperty<TControl>("Font.Color", std::nullopt,
                                [](TControl& c, TColor v) { c.Font()->SetColor(v); }),
        BooleanProperty<TControl>("Visible", true, [](TControl& c, bool v) { c.SetVisible(v); }),
        BooleanProperty<TControl>("Enabled", true, [](TControl& c, bool v) { c.SetEnabled(v); }),
        EventProperty<TControl>("OnClick", &TControl::OnClick),
        EventProperty<TControl>("OnDblClick", &TControl::OnDblClick),
        EventProperty<TControl>("OnMouseDown", &TControl::OnMouseDown),
        EventProperty<TControl>("OnMouseUp", &TControl::OnMouseUp),
    };
    // control is moved from here and must not be read or extended afterwards, so new properties
    // belong above this line. win, customPanel, timer, item and form are handed over in the same
    // way.
    kinds.push_back(std::move(control));
    kinds.push_back(NewKind("TGraphicControl", "TControl"));

    // Tab order and tab stop begin at this level, so kinds based on TGraphicControl, such as
    // TImage, do not have them.
    TKindInfo win = NewKind("TWinControl", "TControl");
    win.properties = {
        IntegerProperty<TWinControl>("TabOrder", -1,
                                     [](TWinControl& c, long long v) { c.SetTabOrder(int(v)); }),
        // Each kind starts as a tab stop or not: the value is stored whenever it is set.
        BooleanProperty<TWinControl>("TabStop", std::nullopt,
                                     [](TWinControl& c, bool v) { c.SetTabStop(v); }),
    };
    kinds.push_back(std::move(win));

    // Fills in TPlacement::Control for the kinds that are placed as controls. make is auto because
    // each lambda passed in has a type of its own. container is true for TGroupBox and TPanel,
    // which hold other controls, and false for the rest.
    auto control_kind = [](std::string name, std::string base, auto make, bool container,
                           std::vector<TPropertyInfo> properties) {
        return NewKind(std::move(name), std::move(base), make, TPlacement::Control, container,
                       std::move(properties));
    };

    // OnPaint is a public field with nothing to run when it changes, so a member pointer is enough
    // to assign it.
    kinds.push_back(control_kind("TPaintBox", "TGraphicControl",
                                 [](TComponent* o) { return new TPaintBox(o); }, false,
                                 {EventProperty<TPaintBox>("OnPaint", &TPaintBox::OnPaint)}));
    // The two properties can be applied in either order: SetAutoSize(true) fits the control to a
    // picture already loaded, and LoadPicture fits it when AutoSize is already on.
    kinds.push_back(control_kind(
        "TImage", "TGraphicControl", [](TComponent* o) { return new TImage(o); }, false,
        {BooleanProperty<TImage>("AutoSize", false, [](TImage& c, bool v) { c.SetAutoSize(v); }),
         PictureProperty<TImage>("Picture", [](TImage& c, const std::string& path) {
             // The QString argument selects the overload that takes a path. Its bool goes back to
             // the property, so a failed load is reported rather than lost.
             return c.LoadPicture(QString::fromStdString(path));
         })}));
    // The defaults bsBox and bsLowered repeat the initial values of shape_ and style_ in TBevel.
    // Change both places together, or the declared default no longer describes a newly made bevel.
    kinds.push_back(control_kind(
        "TBevel", "TGraphicControl", [](TComponent* o) { return new TBevel(o); }, false,
        {EnumProperty<TBevel, TBevelShape>("Shape",
                                           {{"bsBox", bsBox},
                                            {"bsFrame", bsFrame},
                                            {"bsTopLine", bsTopLine},
                                            {"bsBottomLine", bsBottomLine},
                                            {"bsLeftLine", bsLeftLine},
                                            {"bsRightLine", bsRightLine},
                                            {"bsSpacer", bsSpacer}},
                                           bsBox, [](TBevel& c, TBevelShape v) { c.SetShape(v); }),
         EnumProperty<TBevel, TBevelStyle>(
             "Style", {{"bsLowered", bsLowered}, {"bsRaised", bsRaised}}, bsLowered,
             [](TBevel& c, TBevelStyle v) { c.SetStyle(v); })}));
    // Lines arrives as one vector and goes to a single Assign on the memo's own line list, so the
    // text is set in one step and not line by line.
    kinds.push_back(control_kind(
        "TMemo", "TWinControl", [](TComponent* o) { return new TMemo(o); }, false,
        {StringsProperty<TMemo>(
             "Lines", [](TMemo& c, const std::vector<std::string>& v) { c.Lines()->Assign(v); }),
         BooleanProperty<TMemo>("ReadOnly", false, [](TMemo& c, bool v) { c.SetReadOnly(v); }),
         EnumProperty<TMemo, TScrollStyle>("ScrollBars",
                                           {{"ssNone", ssNone},
                                            {"ssHorizontal", ssHorizontal},
                                            {"ssVertical", ssVertical},
                                            {"ssBoth", ssBoth}},
                                           ssNone,
                                           [](TMemo& c, TScrollStyle v) { c.SetScrollBars(v); }),
         BooleanProperty<TMemo>("WordWrap", true, [](TMemo& c, bool v) { c.SetWordWrap(v); }),
         BooleanProperty<TMemo>("WantTabs", false, [](TMemo& c, bool v) { c.SetWantTabs(v); }),
         BooleanProperty<TMemo>("Sunken", true, [](TMemo& c, bool v) { c.SetSunken(v); })}));
    // Just these four results have names here; another one has to be added to this table before
    // form data can give it to a button by name.
    const Names modalResults = {
        {"mrNone", mrNone}, {"mrOk", mrOk}, {"mrCancel", mrCancel}, {"mrRetry", mrRetry}};
    kinds.push_back(control_kind(
        "TButton", "TWinControl", [](TComponent* o) { return new TButton(o); }, false,
        {BooleanProperty<TButton>("Default", false, [](TButton& c, bool v) { c.SetDefault(v); }),
         BooleanProperty<TButton>("Cancel", false, [](TButton& c, bool v) { c.SetCancel(v); }),
         EnumProperty<TButton, TModalResult>(
             "ModalResult", modalResults, mrNone,
             [](TButton& c, TModalResult v) { c.SetModalResult(v); })}));
    // Default, Cancel and ModalResult are not repeated, as they stand in the entry for TButton.
    // Their setters take a TButton&, so the C++ class of a kind has to derive from the class of
    // the kind it names as its base.
    kinds.push_back(control_kind(
        "TBitBtn", "TButton", [](TComponent* o) { return new TBitBtn(o); }, false,
        {EnumProperty<TBitBtn, TBitBtnKind>("Kind",
                                            {{"bkCustom", bkCustom},
                                             {"bkOK", bkOK},
                                             {"bkCancel", bkCancel},
                                             {"bkClose", bkClose},
                                             {"bkRetry", bkRetry}},
                                            bkCustom,
                                            [](TBitBtn& c, TBitBtnKind v) { c.SetKind(v); }),
         IntegerProperty<TBitBtn>("Margin", -1,
                                  [](TBitBtn& c, long long v) { c.SetMargin(int(v)); })}));
    // Adds no properties, only a way to create the box and the container flag; the rest comes from
    // TWinControl and TControl.
    kinds.push_back(control_kind("TGroupBox", "TWinControl",
                                 [](TComponent* o) { return new TGroupBox(o); }, true, {}));
    kinds.push_back(control_kind(
        "TRadioButton", "TWinControl", [](TComponent* o) { return new TRadioButton(o); }, false,
        {BooleanProperty<TRadioButton>("Checked", false,
                                       [](TRadioButton& c, bool v) { c.SetChecked(v); })}));
    // Shared by TLabel and TPanel, which differ in their default: taLeftJustify for the label,
    // taCenter for the panel.
    const Names alignments = {{"taLeftJustify", taLeftJustify},
                              {"taRightJustify", taRightJustify},
                              {"taCenter", taCenter}};
    // The label is entered under TWinControl, not TGraphicControl, so TabOrder and TabStop are
    // among its properties.
    kinds.push_back(control_kind(
        "TLabel", "TWinControl", [](TComponent* o) { return new TLabel(o); }, false,
        {EnumProperty<TLabel, TAlignment>("Alignment", alignments, taLeftJustify,
                                          [](TLabel& c, TAlignment v) { c.SetAlignment(v); }),
         BooleanProperty<TLabel>("AutoSize", true, [](TLabel& c, bool v) { c.SetAutoSize(v); }),
         BooleanProperty<TLabel>("Transparent", false,
                                 [](TLabel& c, bool v) { c.SetTransparent(v); })}));
    // Min and Max stand ahead of Position, so applying the list in order gives the bar its range
    // first. With Max 500 and Position 300, the position is then set when the default limit of 100
    // no longer holds.
    kinds.push_back(control_kind(
        "TScrollBar", "TWinControl", [](TComponent* o) { return new TScrollBar(o); }, false,
        {EnumProperty<TScrollBar, TScrollBarKind>(
             "Kind", {{"sbHorizontal", sbHorizontal}, {"sbVertical", sbVertical}}, sbHorizontal,
             [](TScrollBar& c, TScrollBarKind v) { c.SetKind(v); }),
         IntegerProperty<TScrollBar>("Min", 0,
                                     [](TScrollBar& c, long long v) { c.SetMin(int(v)); }),
         IntegerProperty<TScrollBar>("Max", 100,
                                     [](TScrollBar& c, long long v) { c.SetMax(int(v)); }),
         IntegerProperty<TScrollBar>("Position", 0,
                                     [](TScrollBar& c, long long v) { c.SetPosition(int(v)); }),
         EventProperty<TScrollBar>("OnChange", &TScrollBar::OnChange)}));
    // Has no properties to add; it is here so that the base named by TCustomPanel has an entry.
    kinds.push_back(NewKind("TCustomControl", "TWinControl"));
    // One table for both bevels, whose defaults differ as the fields of TCustomPanel do: bvNone
    // inside and bvRaised outside.
    const Names bevels = {
        {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}};
    TKindInfo customPanel = NewKind("TCustomPanel", "TCustomControl");
    // The width setters clamp what the data gives them: a BevelWidth of 0 becomes 1, and a
    // BorderWidth of -3 becomes 0.
    customPanel.properties = {
        EnumProperty<TCustomPanel, TPanelBevel>(
            "BevelInner", bevels, bvNone,
            [](TCustomPanel& c, TPanelBevel v) { c.SetBevelInner(v); }),
        EnumProperty<TCustomPanel, TPanelBevel>(
            "BevelOuter", bevels, bvRaised,
            [](TCustomPanel& c, TPanelBevel v) { c.SetBevelOuter(v); }),
        IntegerProperty<TCustomPanel>(
            "BevelWidth", 1, [](TCustomPanel& c, long long v) { c.SetBevelWidth(int(v)); }),
        IntegerProperty<TCustomPanel>(
            "BorderWidth", 0, [](TCustomPanel& c, long long v) { c.SetBorderWidth(int(v)); }),
    };
    kinds.push_back(std::move(customPanel));
    // Alignment is listed here although SetAlignment belongs to TCustomPanel, so another kind
    // based on TCustomPanel would have to list it for itself.
    kinds.push_back(control_kind(
        "TPanel", "TCustomPanel", [](TComponent* o) { return new TPanel(o); }, true,
        {EnumProperty<TPanel, TAlignment>("Alignment", alignments, taCenter,
                                          [](TPanel& c, TAlignment v) { c.SetAlignment(v); })}));

    // Calls NewKind directly, since control_kind would give the timer the placement of a control.
    TKindInfo timer = NewKind("TTimer", "TComponent", [](TComponent* o) { return new TTimer(o); });
    // OnTimer goes through SetOnTimer because the field is private and the QTimer has to be
    // started or stopped with it. In this order it is also the step that starts the countdown:
    // with Interval 250, SetInterval only stores the number while there is no handler, and
    // SetOnTimer then starts the timer at 250. That makes it the step that can throw
    // EPlatformError.
    timer.properties = {
        BooleanProperty<TTimer>("Enabled", true, [](TTimer& c, bool v) { c.SetEnabled(v); }),
        IntegerProperty<TTimer>("Interval", 1000,
                                [](TTimer& c, long long v) { c.SetInterval(unsigned(v)); }),
        EventProperty<TTimer, TNotifyEvent>(
            "OnTimer", [](TTimer& c, const TNotifyEvent& h) { c.SetOnTimer(h); }),
    };
    kinds.push_back(std::move(timer));
    kinds.push_back(
        NewKind("TMainMenu", "TComponent", [](TComponent* o) { return new TMainMenu(o); }));
    // Has its own placement, TPlacement::MenuItem, because an item belongs in a menu and not on a
    // parent control.
    TKindInfo item = NewKind(
        "TMenuItem", "TComponent", [](TComponent* o) { return new TMenuItem(o); },
        TPlacement::MenuItem);
    // The base is TComponent and not TControl, so Caption, Enabled, Visible and OnClick have to be
    // listed here again, with setters that take a TMenuItem.
    item.properties = {
        StringProperty<TMenuItem>("Caption", "",
                                  [](TMenuItem& c, const std::string& s) { c.SetCaption(s); }),
        IntegerProperty<TMenuItem>("ShortCut", 0,
                                   [](TMenuItem& c, long long v) { c.SetShortCut(int(v)); }),
        BooleanProperty<TMenuItem>("Enabled", true, [](TMenuItem& c, bool v) { c.SetEnabled(v); }),
        BooleanProperty<TMenuItem>("Visible", true, [](TMenuItem& c, bool v) { c.SetVisible(v); }),
        EventProperty<TMenuItem>("OnClick", &TMenuItem::OnClick),
    };
    kinds.push_back(std::move(item));

    // A form is never created by its data: its class's constructor reads the data.
    TKindInfo form = NewKind("TForm", "TWinControl");
    // BorderIcons has all three flags joined by | as its default, and its setter receives the
    // whole set as one int. The setters of Menu and ActiveControl receive pointers to other
    // components, so those objects have to exist by the time the two properties are applied.
    form.properties = {
        EnumProperty<TForm, TFormBorderStyle>(
            "BorderStyle",
            {{"bsNone", bsNone},
             {"bsSingle", bsSingle},
             {"bsSizeable", bsSizeable},
             {"bsDialog", bsDialog},
             {"bsToolWindow", bsToolWindow},
             {"bsSizeToolWin", bsSizeToolWin}},
            bsSizeable, [](TForm& c, TFormBorderStyle v) { c.SetBorderStyle(v); }),
        SetProperty<TForm>("BorderIcons",
                           {{"biSystemMenu", biSystemMenu},
                            {"biMinimize", biMinimize},
                            {"biMaximize", biMaximize}},
                           biSystemMenu | biMinimize | biMaximize,
                           [](TForm& c, int v) { c.SetBorderIcons(v); }),
        EnumProperty<TForm, TPosition>("Position",
                                       {{"poDesigned", poDesigned},
                                        {"poDefault", poDefault},
                                        {"poDefaultPosOnly", poDefaultPosOnly},
                                        {"poDefaultSizeOnly", poDefaultSizeOnly},
                                        {"poScreenCenter", poScreenCenter},
                                        {"poDesktopCenter", poDesktopCenter},
                                        {"poMainFormCenter", poMainFormCenter},
                                        {"poOwnerFormCenter", poOwnerFormCenter}},
                                       poDesigned, [](TForm& c, TPosition v) { c.SetPosition(v); }),
        BooleanProperty<TForm>("Scaled", true, [](TForm& c, bool v) { c.SetScaled(v); }),
        IntegerProperty<TForm>("ClientWidth", 320,
                               [](TForm& c, long long v) { c.SetClientWidth(int(v)); }),
        IntegerProperty<TForm>("ClientHeight", 240,
                               [](TForm& c, long long v) { c.SetClientHeight(int(v)); }),
        ReferenceProperty<TForm, TMainMenu>("Menu", [](TForm& c, TMainMenu* m) { c.SetMenu(m); }),
        PictureProperty<TForm>("Icon",
                               [](TForm& c, const std::string& path) {
                                   const QString file = QString::fromStdString(path);
                                   // The QIcon constructor does not report a missing file, so this
                                   // check is what turns a wrong path into false. The result
                                   // speaks of the file's existence alone, not of its contents.
                                   if (!QFile::exists(file)) return false;
                                   c.SetIcon(QIcon(file));
                                   return true;
                               }),
        ReferenceProperty<TForm, TWinControl>(
            "ActiveControl", [](TForm& c, TWinControl* w) { c.SetActiveControl(w); }),
        EventProperty<TForm>("OnCreate", &TForm::OnCreate),
        EventProperty<TForm>("OnShow", &TForm::OnShow),
        EventProperty<TForm>("OnHide", &TForm::OnHide),
        EventProperty<TForm>("OnPaint", &TForm::OnPaint),
        EventProperty<TForm>("OnClose", &TForm::OnClose),
    };
    kinds.push_back(std::move(form));
    return kinds;
}

}  // namespace pfm::detail
