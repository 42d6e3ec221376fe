#ifndef SKETRA_UIKIT_TXGSKINLINE_H_
#define SKETRA_UIKIT_TXGSKINLINE_H_

#include "uikit/TXGBaseCustomControl.h"

// One-pixel separator line across the middle of the control.
class TXGSkinLine : public TXGBaseDrawControl {
 public:
  explicit TXGSkinLine(QWidget* parent = nullptr);

  XG_PROPERTY(TXGDirection, Direction, tdVertical);
  XG_PROPERTY(int, LineOffSet, 1);

 protected:
  void DrawContent(QPainter& p) override;
};

#endif  // SKETRA_UIKIT_TXGSKINLINE_H_
