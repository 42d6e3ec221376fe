#include "editor/TSheetHolds.h"

#include <QMetaObject>

TSheetHolds::TSheetHolds(QObject* AContext, std::function<void()> AOnReleased)
    : FContext(AContext), FOnReleased(std::move(AOnReleased)) {}

void TSheetHolds::Release() {
  if (--FCount > 0 || FReleasePosted) return;
  // Not here: the command that held the sheets may still be using them on its way out.
  FReleasePosted = true;
  QMetaObject::invokeMethod(
      FContext,
      [this] {
        FReleasePosted = false;
        if (FOnReleased) FOnReleased();
      },
      Qt::QueuedConnection);
}
