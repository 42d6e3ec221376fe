#ifndef SKETRA_UIKIT_TVCLDIALOGFORM_H_
#define SKETRA_UIKIT_TVCLDIALOGFORM_H_

#include "uikit/TVclTitleForm.h"
#include "uikit/TXGBitBtn.h"
#include "uikit/TXGPanel.h"

// Dialog with a client panel and a bottom bar holding "确定" and "取消".
class TVclDialogForm : public TVclTitleForm {
 public:
  explicit TVclDialogForm(QWidget* parent = nullptr);

  TXGPanel* ClientPanel() const { return FClientPanel; }
  TXGPanel* BottomPanel() const { return FBottomPanel; }
  TXGBitBtn* BtnOk() const { return FBtnOk; }
  TXGBitBtn* BtnCancle() const { return FBtnCancle; }
  int GetWindowButtons() override { return 1 | 2; }

  // Handlers of the two buttons; the defaults close the dialog with mrOk / mrCancel.
  virtual void BtnOkClick() { SetModalResult(mrOk); }
  virtual void BtnCancleClick() { SetModalResult(mrCancel); }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void LayoutButtons();

  TXGPanel* FClientPanel;
  TXGPanel* FBottomPanel;
  TXGBitBtn* FBtnOk;
  TXGBitBtn* FBtnCancle;
};

#endif  // SKETRA_UIKIT_TVCLDIALOGFORM_H_
