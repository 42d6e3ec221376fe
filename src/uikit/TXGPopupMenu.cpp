#include "uikit/TXGPopupMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "uikit/TXGMenuPopWindow.h"
#include "uikit/XGFonts.h"

TXGPopupMenu::TXGPopupMenu(QWidget* AOwner) : QObject(AOwner), FOwner(AOwner) {
  Font = XGUiFont(12);
}

TXGPopupMenu::~TXGPopupMenu() {
  if (FFiltering && qApp) qApp->removeEventFilter(this);
}

bool TXGPopupMenu::IsPopup() const {
  return FRoot && FRoot->isVisible();
}

void TXGPopupMenu::Popup(int x, int y) {
  Hide();
  if (OnPopup) OnPopup(this);
  FRoot = std::make_unique<TXGMenuPopWindow>(this, &FItems, nullptr);
  FRoot->BuildRows();
  FRoot->ShowAt(QPoint(x, y));
  // An input method left open in the owner would take the keys meant for the menu.
  if (FOwner && FOwner->focusWidget()) QApplication::inputMethod()->reset();
  if (!FFiltering) {
    qApp->installEventFilter(this);
    FFiltering = true;
  }
}

void TXGPopupMenu::Hide() {
  if (FFiltering) {
    qApp->removeEventFilter(this);
    FFiltering = false;
  }
  if (!FRoot) return;
  FRoot->HideWindow();
  // Deleted later: Hide may run from inside one of the windows' own event handlers.
  FRoot.release()->deleteLater();
  if (OnHide) OnHide(this);
}

bool TXGPopupMenu::ExcuteKeyShort(int AKey) {
  const QChar key = QChar(AKey).toUpper();
  for (int i = 0; i < FItems.Count(); ++i) {
    TXGMenuItem* it = FItems.Item(i);
    if (!it->Visible || !it->Enabled) continue;
    if (it->ShortCutChar().toUpper() == key) {
      Hide();
      it->Click();
      return true;
    }
  }
  return false;
}

bool TXGPopupMenu::IsMenuWidget(QObject* o) const {
  auto* w = qobject_cast<QWidget*>(o);
  return w && dynamic_cast<TXGMenuPopWindow*>(w->window()) != nullptr;
}

bool TXGPopupMenu::TransAppMessage(QEvent::Type AMsg, QWidget* ATarget) {
  if (!IsPopup()) return false;
  if ((AMsg == QEvent::MouseButtonPress || AMsg == QEvent::NonClientAreaMouseButtonPress) &&
      !IsMenuWidget(ATarget)) {
    Hide();
    return true;
  }
  return false;
}

bool TXGPopupMenu::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
      if (watched->isWidgetType() && !IsMenuWidget(watched)) Hide();
      break;
    case QEvent::ApplicationDeactivate:
      Hide();
      break;
    case QEvent::KeyPress: {
      if (!IsPopup() || !watched->isWidgetType()) break;
      auto* ke = static_cast<QKeyEvent*>(e);
      if (TXGMenuPopWindow* w = FRoot->DeepestShown(); w && w->HandleKey(ke->key())) return true;
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, e);
}
