#ifndef SKETRA_UIKIT_TXGIMAGETOOLBUTTON_H_
#define SKETRA_UIKIT_TXGIMAGETOOLBUTTON_H_

#include <QImage>
#include <QWidget>
#include <functional>

#include "uikit/XGProp.h"
#include "uikit/XGShape.h"

class TXGPopupMenu;

// Icon-only button painted straight over its parent (no buffer, not opaque): the title buttons.
class TXGImageToolButton : public QWidget {
 public:
  explicit TXGImageToolButton(QWidget* parent = nullptr);

  XG_PROPERTY(QImage, DefaultIcon, QImage());
  XG_PROPERTY(QImage, HotIcon, QImage());
  XG_PROPERTY(QImage, AcitveIcon, QImage());
  XG_PROPERTY(QImage, DisabledIcon, QImage());
  XG_PROPERTY(bool, IsAcitve, false);
  XG_PROPERTY(QColor, FrameColor, XGColor(0xDFCBBB));
  XG_PROPERTY(bool, IsShowFrame, true);
  XG_PROPERTY(int, DropYOffSet, 1);
  XG_PROPERTY(int, DownOffSet, 1);
  XG_PROPERTY(QColor, HotBkColor, XGColor(0xE6B840));
  XG_PROPERTY(bool, IsHotBkColor, false);
  XG_PROPERTY(int, Radius, 2);
  XG_PROPERTY(QString, Caption, QString());

 public:
  TXGPopupMenu* DropMenu = nullptr;
  std::function<void(QWidget*)> OnClick;
  bool IsMouseEnter() const { return FMouseEnter; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

  bool FMouseEnter = false;
  bool FMouseDown = false;
};

#endif  // SKETRA_UIKIT_TXGIMAGETOOLBUTTON_H_
