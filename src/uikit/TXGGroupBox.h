#ifndef SKETRA_UIKIT_TXGGROUPBOX_H_
#define SKETRA_UIKIT_TXGGROUPBOX_H_

#include "uikit/TXGPanel.h"

// Panel with a caption strip of `FixHeight` pixels; children are laid out below it (contents margins).
class TXGGroupBox : public TXGBaseContainerControl {
 public:
  explicit TXGGroupBox(QWidget* parent = nullptr);

  int FixHeight() const { return FFixHeight; }
  void SetFixHeight(int AValue);
  void SetShowFrame(bool AValue);
  bool ShowFrame() const { return FShowFrame; }
  XG_PROPERTY(QColor, FixColor, XGColor(0xFDFAF7));
  XG_PROPERTY(QColor, LineColor, XGColor(0xDFCBBB));

 public:
  // Where child controls go: the client less the strip, less 1 on every side with a frame.
  QRect ClientArea() const;

 protected:
  void DrawContent(QPainter& p) override;
  void AdjustLayout() override;

  int FFixHeight = 20;
};

#endif  // SKETRA_UIKIT_TXGGROUPBOX_H_
