#ifndef SKETRA_UIKIT_TXGIMAGEBUTTON_H_
#define SKETRA_UIKIT_TXGIMAGEBUTTON_H_

#include "uikit/TXGToolButton.h"

// Push button with an icon and a centred caption; the cut corners show `RadiuColor`.
class TXGImageButton : public TXGBaseDrawControl {
 public:
  explicit TXGImageButton(QWidget* parent = nullptr);

  XG_PROPERTY(QColor, HotBkColor, XGColor(0xFDFAF7));
  XG_PROPERTY(QColor, RadiuColor, XGColor(0xFDFAF7));
  XG_PROPERTY(QColor, HotFontColor, XGColor(0xEA812E));
  XG_PROPERTY(QColor, DisabledColor, QColor(0xF0, 0xF0, 0xF0));
  XG_PROPERTY(QColor, DisabledFontColor, XGColor(0x808080));
  XG_PROPERTY(int, DropWidth, 12);
  XG_PROPERTY(int, DropYOffSet, -1);
  XG_PROPERTY(int, DownOffSet, 1);
  XG_PROPERTY(int, LeftOffSet, 0);
  XG_PROPERTY(int, TextOffSet, 0);
  XG_PROPERTY(bool, IconCenter, false);
  XG_PROPERTY(bool, IsActive, false);
  XG_PROPERTY(bool, IsFlash, false);
  XG_PROPERTY(QImage, DefaultIcon, QImage());
  XG_PROPERTY(QImage, HotIcon, QImage());
  XG_PROPERTY(QImage, AcitveIcon, QImage());
  XG_PROPERTY(QImage, FlashIcon, QImage());
  XG_PROPERTY(QImage, DisabledIcon, QImage());
  XG_PROPERTY(bool, IsDropDown, false);

 public:
  TXGPopupMenu* DropMenu = nullptr;

 protected:
  void DrawContent(QPainter& p) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

  TXGButtonPart FMousePart = TXGButtonPart::None;
  TXGButtonPart FPressPart = TXGButtonPart::None;
};

// The same button, with the drop-down part and its menu offered to the form designer.
class TXGButton : public TXGImageButton {
 public:
  explicit TXGButton(QWidget* parent = nullptr) : TXGImageButton(parent) {}
};

#endif  // SKETRA_UIKIT_TXGIMAGEBUTTON_H_
