#include "editor/DialogOwner.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {
// A guarded pointer: a main window that is freed without clearing it leaves no dangling owner.
QPointer<QWidget>& DefaultOwner() {
  static QPointer<QWidget> owner;
  return owner;
}
}  // namespace

void SetDefaultDialogOwner(QWidget* AOwner) {
  DefaultOwner() = AOwner;
}

QWidget* DefaultDialogOwner() {
  return DefaultOwner().data();
}

int HalfRounded(int AValue) {
  return static_cast<int>(std::lrint(AValue / 2.0));
}

void CentreOnScreen(QWidget* ABox) {
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect wa = s->availableGeometry();
    ABox->move(wa.left() + HalfRounded(wa.width() - ABox->width()),
               wa.top() + HalfRounded(wa.height() - ABox->height()));
  }
}

QWidget* ResolveDialogOwner(QWidget* AOwner) {
  if (AOwner != nullptr) return AOwner;
  if (QWidget* w = DefaultDialogOwner()) return w;
  return QApplication::activeWindow();
}
