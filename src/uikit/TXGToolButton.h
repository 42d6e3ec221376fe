#ifndef SKETRA_UIKIT_TXGTOOLBUTTON_H_
#define SKETRA_UIKIT_TXGTOOLBUTTON_H_

#include "uikit/TXGBaseCustomControl.h"

class TXGPopupMenu;

using TOnGetDropMenuPos = std::function<void(QWidget* Sender, QPoint& APos)>;

// Which part of a button with an optional drop-down part a point falls in.
enum class TXGButtonPart { None, Left, Drop };
TXGButtonPart XGButtonPartAt(const QSize& size, int dropWidth, bool isDropDown, const QPoint& pos);

// Icon button with optional caption and drop-down part; hot, pressed and persistent down states.
class TXGToolButton : public TXGBaseDrawControl {
 public:
  explicit TXGToolButton(QWidget* parent = nullptr);

  XG_PROPERTY(int, DropWidth, 12);
  XG_PROPERTY(int, DropYOffSet, 1);
  XG_PROPERTY(int, DownOffSet, 1);
  XG_PROPERTY(bool, AutoDown, false);
  XG_PROPERTY(bool, IsDownFrame, false);
  XG_PROPERTY(bool, IsHotBkColor, false);
  XG_PROPERTY(QColor, HotBkColor, XGColor(0xEA812E));
  XG_PROPERTY(QColor, HotFontColor, XGColor(0xEA812E));
  XG_PROPERTY(QColor, DisabledFrameColor, XGColor(0xBAAA8F));
  XG_PROPERTY(QColor, DisabledBGColor, XGColor(0xE1D4BB));
  XG_PROPERTY(bool, IsChangeDownBackColor, false);
  XG_PROPERTY(QColor, DownBackColor, QColor(Qt::white));
  XG_PROPERTY(QImage, DefaultIcon, QImage());
  XG_PROPERTY(QImage, DisabledIcon, QImage());
  XG_PROPERTY(QImage, HintIcon, QImage());
  XG_PROPERTY(QImage, HotIcon, QImage());
  XG_PROPERTY(QImage, AcitveIcon, QImage());
  XG_PROPERTY(bool, IsShowCaption, false);
  XG_PROPERTY(bool, IsDropDown, false);
  XG_PROPERTY(bool, IsMenuUpward, false);
  XG_PROPERTY(bool, IsDown, false);
  XG_PROPERTY(bool, IsHintModle, false);
  XG_PROPERTY(int, LeftOffSet, 0);
  XG_PROPERTY(int, TextOffSet, 0);
  XG_PROPERTY(QColor, DropFontColor, QColor(Qt::black));
  // Pressed and locked (a tool that stays): drawn on LockedBkColor with a mark in the corner.
  XG_PROPERTY(bool, IsLocked, false);
  XG_PROPERTY(QColor, LockedBkColor, XGColor(0xC9B48F));

 public:
  TXGPopupMenu* DropMenu = nullptr;
  TOnGetDropMenuPos OnGetDropMenuPos;
  // A double click on the button's main part, in place of its second click; without it a double
  // click is two clicks.
  std::function<void(QWidget*)> OnDblClick;
  void ShowDropMenu();

  TXGButtonPart MousePart() const { return FMousePart; }

 protected:
  void DrawContent(QPainter& p) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

  TXGButtonPart FMousePart = TXGButtonPart::None;
  TXGButtonPart FPressPart = TXGButtonPart::None;
  // The press was a double click: its release runs OnDblClick.
  bool FDblClickPress = false;
};

#endif  // SKETRA_UIKIT_TXGTOOLBUTTON_H_
