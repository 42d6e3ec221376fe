#include "editor/TPaperListBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

TPaperListBox::TPaperListBox(QWidget* AParent) : TXGListBox(AParent) {
  AllowMouseSelelect = false;
  IsMouseClearSelection = false;
}

void TPaperListBox::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  // A drag may start from a row, with the left button only.
  FDragRow = RowAt(pos);
  FDragArmed = e->button() == Qt::LeftButton && FDragRow >= 0;
  FDragging = false;
  FDragStart = pos;
  if (OnMouseDown) OnMouseDown(e->button(), false, pos);
}

void TPaperListBox::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  FDragArmed = false;
  FDragging = false;
  if (OnMouseDown) OnMouseDown(e->button(), true, pos);
}

void TPaperListBox::mouseMoveEvent(QMouseEvent* e) {
  TXGListBox::mouseMoveEvent(e);
  const QPoint pos = e->position().toPoint();
  if (FDragArmed && !FDragging && e->buttons().testFlag(Qt::LeftButton) &&
      (pos - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
    FDragging = true;
    FDragCursor = cursor();
  }
  if (FDragging) {
    const bool accepted = rect().contains(pos) && OnDragOver && OnDragOver(this, pos);
    // The pointer says whether a drop here would do anything.
    setCursor(accepted ? FDragCursor : QCursor(Qt::ForbiddenCursor));
    return;
  }
  if (OnMouseMove) OnMouseMove(pos);
}

void TPaperListBox::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (FDragging && e->button() == Qt::LeftButton) {
    // Only a drop inside the list that the owner accepts moves anything; elsewhere the drag ends.
    if (rect().contains(pos) && OnDragOver && OnDragOver(this, pos)) {
      if (OnDragDrop) OnDragDrop(this, pos);
    }
    FDragArmed = false;
    FDragging = false;
    setCursor(FDragCursor);
    return;
  }
  if (e->button() == Qt::LeftButton) FDragArmed = false;
  if (OnMouseUp) OnMouseUp(e->button(), pos);
}

void TPaperListBox::keyPressEvent(QKeyEvent* e) {
  int to = -2;
  switch (e->key()) {
    case Qt::Key_Up:
      to = std::max(0, ItemIndex() - 1);
      break;
    case Qt::Key_Down:
      to = std::min(DataCount() - 1, ItemIndex() + 1);
      break;
    case Qt::Key_PageUp:
    case Qt::Key_Home:
      to = 0;
      break;
    case Qt::Key_PageDown:
    case Qt::Key_End:
      to = DataCount() - 1;
      break;
    default:
      break;
  }
  if (to != -2) {
    if (OnFocusChanging && !OnFocusChanging(to)) {
      e->accept();
      return;
    }
    TXGListBox::keyPressEvent(e);
    return;
  }
  if (OnKeyDown) OnKeyDown(e->key(), e->modifiers());
  TXGListBox::keyPressEvent(e);
}
