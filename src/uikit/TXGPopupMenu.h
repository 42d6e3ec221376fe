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

class QWidget;
class TXGMenuPopWindow;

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
  std::function<void(TXGPopupMenu*)> OnPopup;
  std::function<void(TXGPopupMenu*)> OnHide;

  void Popup(int x, int y);
  void Hide();
  bool IsPopup() const;
  TXGMenuPopWindow* RootWindow() const { return FRoot.get(); }
  // Clicks the first visible, enabled item whose caption carries "&" + the key's character.
  bool ExcuteKeyShort(int AKey);
  // Feeds the menu an event meant for `ATarget`: a press there closes it as a press in another window
  // would. True when the menu closed.
  bool TransAppMessage(QEvent::Type AMsg, QWidget* ATarget);
  QWidget* Owner() const { return FOwner; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool IsMenuWidget(QObject* o) const;

  QPointer<QWidget> FOwner;
  TXGMenuItem FItems;
  std::unique_ptr<TXGMenuPopWindow> FRoot;
  bool FFiltering = false;
};

#endif  // SKETRA_UIKIT_TXGPOPUPMENU_H_
