#pragma once

#include "uikit/TVclMinDlgForm.h"

class QLabel;
class QSlider;
class TSketraLayer;

// The eraser window beside the drawing: a slider for the eraser's radius, 1 to 60 pixels, applied to
// the sheet as it moves. Modeless, at most one; frees itself when it closes.
class TfrmEraserSize : public TVclMinDlgForm {
 public:
  TfrmEraserSize(TSketraLayer* APaperLayer, QWidget* AParent = nullptr);
  ~TfrmEraserSize() override;

  TSketraLayer* PaperLayer() const { return FPaperLayer; }
  QSlider* TbEraserSize() const { return FTbEraserSize; }
  QLabel* LabEraserSize() const { return FLabEraserSize; }

  void DoInitFormFinish() override;

 protected:
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void TbEraserSizeChange();

  TSketraLayer* FPaperLayer;
  QSlider* FTbEraserSize;
  QLabel* FLabEraserSize;
};

// Opens the eraser window for a sheet, or brings the open one to the front. Its window parent is the
// editor window recorded by SetDefaultDialogOwner.
void ShowEraserSizeDlg(TSketraLayer* APaperLayer);
void CloseEraserSizeDlg();
bool IsEraserSizeDlgShowing();
TfrmEraserSize* EraserSizeDlg();
// Closes whichever tool window works on ASheet (the sheet is going away).
void CloseToolWindowsOf(TSketraLayer* ASheet);
