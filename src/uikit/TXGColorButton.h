#ifndef SKETRA_UIKIT_TXGCOLORBUTTON_H_
#define SKETRA_UIKIT_TXGCOLORBUTTON_H_

#include "uikit/TXGBaseCustomControl.h"

// Colour swatch; among the colour buttons of one parent at most one is down (radio behaviour).
class TXGColorButton : public TXGBaseDrawControl {
 public:
  explicit TXGColorButton(QWidget* parent = nullptr);

  XG_PROPERTY(QColor, DisabledColor, XGColor(0x808080));
  XG_PROPERTY(QColor, DisabledFrameColor, XGColor(0xDED7D2));
  XG_PROPERTY(QColor, DisabledSelectColor, XGColor(0xE8CC84));

 public:
  bool IsDown() const { return FIsDown; }
  // Setting it down releases every other colour button of the same parent.
  void SetIsDown(bool AValue);

 protected:
  void DrawContent(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;

  bool FIsDown = false;
};

#endif  // SKETRA_UIKIT_TXGCOLORBUTTON_H_
