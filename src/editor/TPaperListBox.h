#pragma once

#include <QCursor>
#include <QPoint>
#include <functional>

#include "uikit/TXGListBox.h"

// The sheet list's rows: the kit's list whose mouse, keys and row dragging are handed to its owner.
// The owner decides what a press selects, so the list selects nothing by itself.
class TPaperListBox : public TXGListBox {
 public:
  explicit TPaperListBox(QWidget* AParent = nullptr);

  // ADouble: the second press of a double click.
  std::function<void(Qt::MouseButton AButton, bool ADouble, const QPoint& APos)> OnMouseDown;
  std::function<void(const QPoint& APos)> OnMouseMove;
  std::function<void(Qt::MouseButton AButton, const QPoint& APos)> OnMouseUp;
  std::function<void(int AKey, Qt::KeyboardModifiers AShift)> OnKeyDown;
  // The keyboard is about to move the selection to ANewRow; false keeps it where it is.
  std::function<bool(int ANewRow)> OnFocusChanging;
  // A row dragged over the list from ASource: true accepts a drop there (as a move).
  std::function<bool(QObject* ASource, const QPoint& APos)> OnDragOver;
  std::function<void(QObject* ASource, const QPoint& APos)> OnDragDrop;

  // True between the pointer travelling past the drag distance with the left button held and the
  // release.
  bool IsDragging() const { return FDragging; }
  // The row the drag started on, -1 when no drag is under way.
  int DragRow() const { return FDragging ? FDragRow : -1; }
  // Selects a row where it is, without scrolling it to the top.
  using TXGListBox::SelectRow;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool FDragArmed = false;
  bool FDragging = false;
  int FDragRow = -1;
  QPoint FDragStart;
  // The pointer the owner gave the press; shown again over places that take the drop.
  QCursor FDragCursor;
};
