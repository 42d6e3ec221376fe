#include "editor/DialogOwner.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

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

QWidget* ResolveDialogOwner(QWidget* AOwner) {
  if (AOwner != nullptr) return AOwner;
  if (QWidget* w = DefaultDialogOwner()) return w;
  return QApplication::activeWindow();
}
