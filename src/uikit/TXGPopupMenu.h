#ifndef SKETRA_UIKIT_TXGPOPUPMENU_H_
#define SKETRA_UIKIT_TXGPOPUPMENU_H_

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "uikit/TXGMenuItem.h"
#include "uikit/TXGMenuPopWindow.h"

class QWidget;

// Popup menu shown in skinned windows, one per level, with a soft shadow. While open it watches the
// application: a press in any other window or the application losing activation closes it, and the
// arrow, Enter and Esc keys drive it.
class TXGPopupMenu : public QObject {
 public:
  // `AOwner` is the control the menu belongs to (its window parents the popup); may be null.
  explicit TXGPopupMenu(QWidget* AOwner = nullptr);
  ~TXGPopupMenu() override;

  TXGMenuItem& Items() { return FItems; }
  std::vector<QImage> Images;
  QFont Font;
  QColor SelectFontColor = Qt::white;
  bool ShowShadow = true;
  int ShadowSize = 3;
  int ShadowOffSetX = 0;
  int ShadowOffSetY = 0;
  QColor ShadowColor = Qt::black;
  bool MaskStyle = false;
  // Copied into the menu's windows when they open: the whole window drawn with AlphaBlendValue
  // (0..255) opacity, and pixels of TransparentColorValue cut out of the window.
  bool AlphaBlend = false;
  int AlphaBlendValue = 255;
  bool TransparentColor = false;
  QColor TransparentColorValue = Qt::black;
  // Copied into the windows too: rows painted by OnDrawItem instead of the built-in painting when
  // both are set.
  bool OwnerDraw = false;
  TDrawMenuItemEvent OnDrawItem;
  std::function<void(TXGPopupMenu*)> OnPopup;
  std::function<void(TXGPopupMenu*)> OnHide;

  void Popup(int x, int y);
  void Hide();
  bool IsPopup() const;
  TXGMenuPopWindow* RootWindow() const { return FRoot.get(); }
  // Clicks the first visible, enabled item whose caption carries "&" + the key's character.
  bool ExcuteKeyShort(int AKey);
  // Feeds the menu an event its owner saw for `ATarget` (null: no particular window): a left or right
  // press, or a left press on a frame, in a window that is not one of the menus' closes it, as does
  // the application losing activation. True when the menu closed.
  bool TransAppMessage(const QEvent& AMsg, QWidget* ATarget);
  // The same for an event of type `AMsg` alone; a press counts as a left press.
  bool TransAppMessage(QEvent::Type AMsg, QWidget* ATarget);
  // A command message: runs the item carrying `ACommand` (TXGMenuItem::Command) from the event loop,
  // as clicking it would. False when no item of this menu carries it.
  bool TransCommand(int ACommand);
  QWidget* Owner() const { return FOwner; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool IsMenuWidget(QObject* o) const;
  // The windows' hiding check: true when `e` meant for `ATarget` closes the menu.
  bool ClosesOn(const QEvent& e, QObject* ATarget) const;

  QPointer<QWidget> FOwner;
  TXGMenuItem FItems;
  std::unique_ptr<TXGMenuPopWindow> FRoot;
  bool FFiltering = false;
};

#endif  // SKETRA_UIKIT_TXGPOPUPMENU_H_
