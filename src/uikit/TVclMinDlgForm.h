#ifndef SKETRA_UIKIT_TVCLMINDLGFORM_H_
#define SKETRA_UIKIT_TVCLMINDLGFORM_H_

#include "uikit/TVclTitleForm.h"
#include "uikit/TXGToolButton.h"

// Small tool dialog: an 18-pixel caption strip with a 16 x 16 close button, Esc closes, the whole strip
// drags the window.
class TVclMinDlgForm : public TVclTitleForm {
 public:
  explicit TVclMinDlgForm(QWidget* parent = nullptr);

  TXGToolButton* BtnClose() const { return FBtnClose; }
  bool GetIsReDrawShadow() override { return true; }
  void DoInitFormFinish() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void PlaceCloseButton();

  TXGToolButton* FBtnClose;
};

#endif  // SKETRA_UIKIT_TVCLMINDLGFORM_H_
