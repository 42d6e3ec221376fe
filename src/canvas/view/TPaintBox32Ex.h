#pragma once

#include <QCursor>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/layers/LayerInput.h"
#include "platform/raster/TBitmap32.h"
#include "uikit/IScrollIntf.h"

class T2DDrawPanel;
class THintControl;
class TSheetItemMenu;
class TViewTextEditor;
class TXGPopupMenu;
class TXGScrollBar;
class QMouseEvent;

// The drawing view: shows a draw panel's picture, sheets and selection frame and hands it the user's
// mouse, wheel, keys and dropped files as plain values. It owns nothing of the model; it owns its two
// skinned scroll bars (11 pixels thick, right and bottom), the in-place editor box it lends the panel,
// the item context menu and the hover hint.
class TPaintBox32Ex : public QWidget, public IScrollIntf {
 public:
  static constexpr int ScrollBarSize = 11;

  explicit TPaintBox32Ex(QWidget* parent = nullptr);
  ~TPaintBox32Ex() override;
  TPaintBox32Ex(const TPaintBox32Ex&) = delete;
  TPaintBox32Ex& operator=(const TPaintBox32Ex&) = delete;

  // Connects the view to a panel (or disconnects it with null). The panel may be destroyed before or
  // after the view.
  void SetDrawPanel(T2DDrawPanel* APanel);
  T2DDrawPanel* DrawPanel() const { return FPanel; }

  TXGScrollBar* VertScrollBar() const { return FVertScrollBar; }
  TXGScrollBar* HorzScrollBar() const { return FHorzScrollBar; }
  TViewTextEditor* Editor() const { return FEditor; }
  TXGPopupMenu* ItemMenu() const { return FItemMenu.get(); }
  THintControl* HintControl() const { return FHint.get(); }
  // The last file dropped on the view.
  const QString& DropedFile() const { return FDropedFile; }
  // Raised after files were dropped and handed to the panel.
  std::function<void(const QStringList& AFiles)> OnDropFile;

  // The Qt cursor for a cursor number of the panel: the skin's cursors for the editor's own numbers,
  // standard shapes for the sizing ones, none for -1, the arrow otherwise.
  static QCursor CursorFor(int ACursor);
  // The panel's gesture number of a finished swipe: 1 to the left, 2 to the right, 0 otherwise.
  static int SwipeGestureId(qreal ASwipeAngle);

  // The mouse state of a Qt event as the panel takes it.
  static TShiftState ShiftStateOf(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AModifiers);

  // IScrollIntf: the zoomed picture's extent along the bar, and the user moving a bar.
  void GetScrollRange(int& ATotal, int& AStep, TXGScrollBarStyle AStyle) override;
  void SetScrollPercent(QObject* ASender, double APercent) override;

  // Moves the horizontal bar into another control (the editor's bottom panel), along its bottom edge,
  // in that panel's colour; null brings it back into the view.
  void SetHorzScrollBarParent(QWidget* AParent);

  // Puts the scroll bars where the panel says (shown, thumb, position); the panel raises this itself.
  void UpdateScrollBars();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void Detach();
  // The panel asked for a repaint: once per turn of the event loop, the changed area is painted.
  void ScheduleViewUpdate();
  void UpdateChangedArea();
  void LayoutScrollBars();
  void ShowItemMenu(TSheetItemMenu* AMenu, int X, int Y);
  QString ChoosePicture();
  void ShowHintText(const QString& AText);

  T2DDrawPanel* FPanel = nullptr;
  TBitmap32 FBuffer;
  TXGScrollBar* FVertScrollBar;
  TXGScrollBar* FHorzScrollBar;
  TViewTextEditor* FEditor;
  std::unique_ptr<TXGPopupMenu> FItemMenu;
  std::unique_ptr<THintControl> FHint;
  QString FDropedFile;
  QWidget* FHorzBarParent = nullptr;
  bool FUpdatePending = false;
};
