#ifndef SKETRA_UIKIT_TXGBASECUSTOMCONTROL_H_
#define SKETRA_UIKIT_TXGBASECUSTOMCONTROL_H_

#include <QImage>
#include <QWidget>
#include <functional>

#include "uikit/XGProp.h"
#include "uikit/XGShape.h"

class QPainter;

// Called with the control and a painter on its off-screen buffer.
using TOnCustomDraw = std::function<void(QWidget* Sender, QPainter& ABuffer)>;

// Base of the windowed skinned controls: paints everything into one off-screen 32-bit buffer and copies
// it to the screen in one step; shares the chamfered shape, the frame and the hover / press flags.
class TXGBaseCustomControl : public QWidget {
 public:
  explicit TXGBaseCustomControl(QWidget* parent = nullptr);

  XG_PROPERTY(int, Radius, 2);
  XG_PROPERTY(TRadiusTypes, RadiusTypes, RT_All);
  XG_PROPERTY(TLineRects, LineRects, LR_All);
  XG_PROPERTY(bool, ShowFrame, true);
  XG_PROPERTY(QColor, FrameColor, XGColor(0xDFCBBB));
  XG_PROPERTY(bool, IsHotFrame, true);
  XG_PROPERTY(QColor, HotFrameColor, XGColor(0xEA812E));
  XG_PROPERTY(QColor, Color, QColor(Qt::white));
  XG_PROPERTY(QString, Caption, QString());

 public:
  TOnCustomDraw OnBeginDraw;
  TOnCustomDraw OnCustomDraw;
  std::function<void(QWidget*)> OnClick;

  bool IsMouseEnter() const { return FMouseEnter; }
  bool IsMouseDown() const { return FMouseDown; }
  // Colour the parent paints with (the buffer is cleared to it first).
  QColor ParentColor() const;
  // Focuses only when the window is a visible top-level window (not while it is being built).
  void SetFocus();
  // The last painted buffer (tests and screenshots look at it).
  const QImage& Buffer() const { return FBuffer; }

 protected:
  virtual void DrawContent(QPainter& p);
  virtual void AdjustLayout() {}
  // The windowed pipeline: DrawContent (shape, OnBeginDraw, frame) then OnCustomDraw.
  virtual void PaintPipeline(QPainter& p);
  void FillShape(QPainter& p, const QColor& c) const { XGFillShape(p, rect(), FRadius, FRadiusTypes, c); }
  void DrawFrame(QPainter& p, const QColor& c, bool draw) const {
    XGDrawFrame(p, rect(), FRadius, FRadiusTypes, FLineRects, c, draw);
  }
  // Width and vertical centring of text in the control's font.
  int TextWidth(const QString& s) const;
  int TextHeightW() const;

  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  QImage FBuffer;
  bool FMouseEnter = false;
  bool FMouseDown = false;
};

// Base of the window-less family (no focus of its own): OnBeginDraw, DrawContent, OnCustomDraw.
class TXGBaseDrawControl : public TXGBaseCustomControl {
 public:
  explicit TXGBaseDrawControl(QWidget* parent = nullptr);

 protected:
  void DrawContent(QPainter& p) override;
  void PaintPipeline(QPainter& p) override;
};

#endif  // SKETRA_UIKIT_TXGBASECUSTOMCONTROL_H_
