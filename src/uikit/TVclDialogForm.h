#ifndef SKETRA_UIKIT_TVCLDIALOGFORM_H_
#define SKETRA_UIKIT_TVCLDIALOGFORM_H_

#include "uikit/TVclTitleForm.h"

class QKeyEvent;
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

  // The dialog's keys, seen before the focused control: Enter or space click OK when it has the focus
  // and cancel otherwise; Esc closes without a result while cancel is shown, and clicks OK otherwise
  // (OK is then the only answer). A key meant for a hidden cancel button goes to OK, and space stays
  // with a focused check box. True when the key was used.
  virtual bool DialogKeyDown(QKeyEvent* AKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  virtual void LayoutButtons();

  TXGPanel* FClientPanel;
  TXGPanel* FBottomPanel;
  TXGBitBtn* FBtnOk;
  TXGBitBtn* FBtnCancle;
};

#endif  // SKETRA_UIKIT_TVCLDIALOGFORM_H_
