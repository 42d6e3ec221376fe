#ifndef SKETRA_UIKIT_TXGBITBTN_H_
#define SKETRA_UIKIT_TXGBITBTN_H_

#include "uikit/TXGBaseCustomControl.h"

// Focusable push button (the dialogs' OK and cancel); Enter and space click it while focused.
class TXGBitBtn : public TXGBaseCustomControl {
 public:
  explicit TXGBitBtn(QWidget* parent = nullptr);

  XG_PROPERTY(QColor, HotBkColor, XGColor(0xFDFAF7));
  XG_PROPERTY(QColor, HotFontColor, XGColor(0xEA812E));
  XG_PROPERTY(QColor, DisabledColor, QColor(0xF0, 0xF0, 0xF0));
  XG_PROPERTY(QColor, DisabledFontColor, XGColor(0x808080));
  XG_PROPERTY(QColor, FocuFrameColor, XGColor(0xD8AD4F));
  XG_PROPERTY(bool, IsShowIcon, true);
  XG_PROPERTY(QImage, DefaultIcon, QImage());
  XG_PROPERTY(QImage, HotIcon, QImage());
  XG_PROPERTY(QImage, DisabledIcon, QImage());
  XG_PROPERTY(int, LeftOffSet, 0);
  XG_PROPERTY(int, TextOffSet, 0);

 protected:
  void DrawContent(QPainter& p) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

#endif  // SKETRA_UIKIT_TXGBITBTN_H_
