#pragma once

#include <QColor>
#include <array>

#include "records/SketraEnums.h"
#include "uikit/TVclMinDlgForm.h"

class QLabel;
class TSketraLayer;
class TXGColorButton;
class TXGToolButton;

// The pen style window beside the drawing: six colours and three widths for a sheet. It shows the
// colour and width of the sheet's selected item, or else of the sheet's pen style; clicks run the
// editor's handlers (ToolWindowEvents). Modeless, at most one; frees itself when it closes.
class TfrmSetPenStyte : public TVclMinDlgForm {
 public:
  TfrmSetPenStyte(TSketraLayer* APaperLayer, QWidget* AParent = nullptr);
  ~TfrmSetPenStyte() override;

  TSketraLayer* PaperLayer() const { return FPaperLayer; }
  // Presses the colour and width buttons that match the sheet (its selected item first).
  void ShowPaperState();

  TXGColorButton* ColorButton(int ATag) const { return FColorButtons.at(ATag); }
  // AIndex 0, 1, 2 for the widths 1, 3, 6.
  TXGToolButton* WidthButton(int AIndex) const { return FWidthButtons.at(AIndex); }
  static constexpr std::array<int, 3> Widths{1, 3, 6};

  void DoInitFormFinish() override;

 protected:
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  TSketraLayer* FPaperLayer;
  std::array<TXGColorButton*, 6> FColorButtons{};
  std::array<TXGToolButton*, 3> FWidthButtons{};
};

// Opens the pen style window for a sheet, or brings the open one to the front. Its window parent is
// the editor window recorded by SetDefaultDialogOwner.
void ShowPenStyteDlg(TSketraLayer* APaperLayer);
void ClosePenStyteDlg();
bool IsPenStyteDlgShowing();
TfrmSetPenStyte* PenStyteDlg();

// The colour the toolbar and the pen style window show for a pen colour, enabled and disabled.
QColor PenColorShown(T2DPenColor AColor);
QColor PenColorShownDisabled(T2DPenColor AColor);
// Paints a width button: a bar AWidth pixels high across it, 8 pixels in from both ends.
void DrawWidthBar(QPainter& APainter, const QRect& AClip, int AWidth, bool AEnabled);
