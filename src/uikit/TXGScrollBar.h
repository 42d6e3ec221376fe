#ifndef SKETRA_UIKIT_TXGSCROLLBAR_H_
#define SKETRA_UIKIT_TXGSCROLLBAR_H_

#include <QTimer>

#include "uikit/IScrollIntf.h"
#include "uikit/TXGBaseCustomControl.h"

using TOnUpdatePercent = std::function<void(QObject* Sender, double APercent)>;

// Flat scroll bar that drives a linked control through IScrollIntf; end buttons appear while the
// mouse is over it.
class TXGScrollBar : public TXGBaseCustomControl {
 public:
  explicit TXGScrollBar(QWidget* parent = nullptr);

  TXGScrollBarStyle Style() const { return FStyle; }
  void SetStyle(TXGScrollBarStyle AValue);
  int ButtonSize() const { return FButtonSize; }
  void SetButtonSize(int AValue);
  int BarSize() const { return FBarSize; }
  void SetBarSize(int AValue);
  int BarPosition() const { return FBarPosition; }
  int TatolPos() const { return FTatolPos; }
  void SetTatolPos(int AValue) { FTatolPos = AValue; }
  int PagePos() const { return FPagePos; }
  void SetPagePos(int AValue) { FPagePos = AValue; }
  double Percent() const { return FPercent; }
  // Moves the thumb to `AValue` (clamped to 0..100) without notifying the linked control.
  void SetPercent(double AValue);
  QWidget* ListControl() const { return FListControl; }
  // Links the bar to a control that implements IScrollIntf (or unlinks it with nullptr).
  void SetListControl(QWidget* AControl);
  bool CanPerformNotify() const { return FCanPerformNotify; }
  void SetCanPerformNotify(bool AValue) { FCanPerformNotify = AValue; }
  bool IsMouseDown() const { return FIsMouseDown; }
  // Recomputes the thumb from the linked control and re-applies the current percent.
  void Update();
  // Thumb length from the linked control's range (kept when it reports no content).
  void UpdateBarSize();
  // Length along the axis and the thumb's free length.
  int AxisLength() const { return FStyle == XGVert ? height() : width(); }
  int FreeLength() const;
  // Rectangles of the parts (client coordinates).
  QRect ThumbRect() const;
  QRect StartButtonRect() const;
  QRect EndButtonRect() const;

  XG_PROPERTY(QColor, ScrollColor, XGColor(0xE5E5E5));
  XG_PROPERTY(QColor, ScrollActiveColor, XGColor(0xE5E5E5));
  XG_PROPERTY(QColor, BarColor, XGColor(0xB7B7B7));
  XG_PROPERTY(QColor, BarActiveColor, XGColor(0x737373));
  XG_PROPERTY(QColor, ButtonColor, XGColor(0x999999));
  XG_PROPERTY(QColor, ButtonActiveColor, XGColor(0x676767));

 public:
  TOnUpdatePercent OnUpdatePercent;
  // Feeds one wheel step (as the list box passes its wheel on); positive delta scrolls up.
  void WheelBy(int ADelta);

 protected:
  void DrawContent(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void leaveEvent(QEvent* e) override;

  // Sets the thumb from a pixel offset, then notifies and stores the percent.
  void MoveToPosition(int APos);
  void Notify(double APercent);
  void RepeatStep();
  int AxisOf(const QPoint& p) const { return FStyle == XGVert ? p.y() : p.x(); }

  TXGScrollBarStyle FStyle = XGVert;
  int FButtonSize = 10;
  int FBarSize = 60;
  int FBarPosition = 0;
  int FLastPosition = 0;
  int FTatolPos = 100;
  int FPagePos = 60;
  double FPercent = 0;
  QWidget* FListControl = nullptr;
  bool FCanPerformNotify = false;
  bool FIsMouseDown = false;
  int FDragLast = 0;
  int FOverButton = 0;  // 0 none, -1 start button, +1 end button
  int FRepeatDir = 0;   // end button held: -1 towards 0, +1 towards 100
  QTimer FRepeatTimer;
};

#endif  // SKETRA_UIKIT_TXGSCROLLBAR_H_
