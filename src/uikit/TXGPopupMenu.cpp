#include "uikit/TXGPopupMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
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

bool TXGPopupMenu::ClosesOn(const QEvent& e, QObject* ATarget) const {
  switch (e.type()) {
    case QEvent::MouseButtonPress: {
      const auto& me = static_cast<const QMouseEvent&>(e);
      if (me.button() != Qt::LeftButton && me.button() != Qt::RightButton) return false;
      break;
    }
    case QEvent::NonClientAreaMouseButtonPress:
      if (static_cast<const QMouseEvent&>(e).button() != Qt::LeftButton) return false;
      break;
    case QEvent::ApplicationDeactivate:
      return true;
    default:
      return false;
  }
  // A press in a window of the same menu kind (this menu or another skinned menu) keeps it open.
  return !ATarget || !IsMenuWidget(ATarget);
}

bool TXGPopupMenu::TransAppMessage(const QEvent& AMsg, QWidget* ATarget) {
  if (!IsPopup() || !ClosesOn(AMsg, ATarget)) return false;
  Hide();
  return true;
}

bool TXGPopupMenu::TransAppMessage(QEvent::Type AMsg, QWidget* ATarget) {
  if (AMsg == QEvent::MouseButtonPress || AMsg == QEvent::NonClientAreaMouseButtonPress) {
    const QMouseEvent press(AMsg, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    return TransAppMessage(press, ATarget);
  }
  return TransAppMessage(QEvent(AMsg), ATarget);
}

bool TXGPopupMenu::TransCommand(int ACommand) {
  if (!FItems.FindCommand(ACommand) || FItems.Command == ACommand) return false;
  // Posted: the sender may be in the middle of its own handling. Looked up again when it runs, in case
  // the item went away meanwhile.
  QTimer::singleShot(0, this, [this, ACommand] {
    if (TXGMenuItem* it = FItems.FindCommand(ACommand)) it->Click();
  });
  return true;
}

bool TXGPopupMenu::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
      if (watched->isWidgetType() && ClosesOn(*e, watched)) Hide();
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
