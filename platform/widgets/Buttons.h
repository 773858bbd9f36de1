#pragma once
// Push buttons with a stock picture.
#include "widgets/StdCtrls.h"

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkClose, bkRetry };

// A TButton with a glyph. Setting Kind gives the kind's stock picture (StockGlyphs.h) and the
// kind's defaults: Default (OK), Cancel (Cancel), ModalResult (mrOk, mrCancel, mrRetry) and
// caption ("OK", "Cancel", "&Close", "&Retry"; while loading only when no caption is set yet). A
// Close-kind button without OnClick closes its form when clicked. Margin: -1 (default) centres
// glyph and caption together; otherwise the glyph stands Margin pixels from the left edge and the
// caption is centred in the space right of it.
class TBitBtn : public TButton {
  public:
    explicit TBitBtn(TComponent* AOwner);  // 75 × 25, bkCustom, Margin -1
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    void Click() override;

  private:
    TBitBtnKind kind_ = bkCustom;
    int margin_ = -1;
    int spacing_ = 4;  // pixels between glyph and caption
};
