#ifndef SKETRA_UIKIT_TDXSHADOW_H_
#define SKETRA_UIKIT_TDXSHADOW_H_

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <memory>

class QWidget;

// Soft outline shadow of a popup menu window, drawn by a click-through translucent window that follows
// its owner. Only made where translucent windows are composited.
class TDxShadow : public QObject {
 public:
  TDxShadow();
  ~TDxShadow() override;

  int Darkness = 150;
  int Sharpness = 5;
  int Size = 0;
  int xOffset = 3;
  int yOffset = 7;
  QColor ShadowColor = Qt::black;
  bool MaskStyle = false;

  // Replaces an earlier shadow window with one for `AOwner`; shown at once when the owner is visible.
  void CreateShadowWindow(QWidget* AOwner);
  void Hide();
  QWidget* ShadowWindow() const;

  // The shadow picture for an owner covering `ARegion` (owner coordinates, owner size `AOwnerSize`):
  // (owner + 2 * Size) on each axis, premultiplied.
  static QImage ComputeShadow(const QRegion& ARegion, const QSize& AOwnerSize, int ADarkness, int ASharpness,
                              int ASize, int AxOffset, int AyOffset, const QColor& AColor, bool AMaskStyle);
  // Alpha of the round brush at distance d.
  static int BrushAlpha(double d, int ADarkness, int ASharpness, int ASize);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void Recompute();
  void Place();
  // The shadow shows only with an owner that is shown in its normal state.
  bool OwnerNormal() const;

  QPointer<QWidget> FOwner;
  std::unique_ptr<QWidget> FWindow;
  // The owner grew: recomputed when it next paints, so the picture matches what is drawn.
  bool FGrowPending = false;
};

#endif  // SKETRA_UIKIT_TDXSHADOW_H_
