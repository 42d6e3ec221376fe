#include "editor/ToolWindowEvents.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
TToolWindowEvents& Events() {
  static TToolWindowEvents events;
  return events;
}
}  // namespace

void SetToolWindowEvents(const TToolWindowEvents& AEvents) {
  Events() = AEvents;
}

const TToolWindowEvents& ToolWindowEvents() {
  return Events();
}

void PlaceBesidePointer(QWidget* AWindow) {
  const QPoint at = QCursor::pos() + QPoint(8, 8);
  QScreen* s = QGuiApplication::screenAt(QCursor::pos());
  if (s == nullptr) s = QGuiApplication::primaryScreen();
  if (s == nullptr) {
    AWindow->move(at);
    return;
  }
  const QRect wa = s->availableGeometry();
  const int x = std::max(wa.left(), std::min(at.x(), wa.left() + wa.width() - AWindow->width()));
  const int y = std::max(wa.top(), std::min(at.y(), wa.top() + wa.height() - AWindow->height()));
  AWindow->move(x, y);
}
