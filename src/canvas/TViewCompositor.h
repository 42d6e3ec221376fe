#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"
#include "platform/raster/TFloatRect.h"
#include "records/SketraEnums.h"

class TCustomLayer;
class TViewGeometry;

// What the view shows, as its owner holds it when it paints.
struct TViewContent {
  const TBitmap32& Picture;
  // Painted bottom first with their own mapping, which must be Geometry's. While a part of the view is
  // composed the mapping is moved for a moment so that the layers paint into that part alone.
  TLayerCollection& Layers;
  const TViewGeometry& Geometry;
  // The current sheet's wash: the layers below it are cached apart from the rest. Null: no sheet is
  // current and every layer belongs to the rest.
  const TCustomLayer* CurrentWash = nullptr;
};

// What is drawn over the layers on every paint and never cached.
struct TViewFront {
  // Nothing of the tool shows before the editor has set the view up.
  bool Inited = false;
  T2DDrawStyte DrawStyte = DS_Move;
  // The mouse in view coordinates, and whether it is over the view.
  TFloatPoint MouseCenter{0, 0};
  bool MouseEnter = false;
  // Picture pixels; the circle is zoomed with the view.
  int EraserRadius = 0;
  // Drawn beside the mouse for the coloured-text and voice-note tools; may be null.
  const TBitmap32* MousePicture = nullptr;
  QString ProjectString;
};

// Paints the view from two caches the size of the view, each made from the one before:
//   under  white, the base picture and every layer below the current sheet's wash;
//   scene  the under part with the current sheet and everything above it painted over it.
// The buffer the view shows is the scene with the front drawing (eraser circle, tool picture, project
// text) over it, which is never cached.
//
// Only what changed is composed again. A layer that asks for a repaint (LayerChanged) spoils the view
// area it covered when last painted and the one it covers now; ink spoils only the blocks it touched.
// A scroll by whole pixels shifts the caches and the buffer and composes only the strip that came into
// view; a zoom, a resize or a change of the stack's order composes the spoilt cache in full. Layers
// that do not reach a spoilt area are not painted at all. The buffer keeps what was painted into it
// last; when it is not the one painted last (or was written since), it is painted in full.
class TViewCompositor {
 public:
  TViewCompositor() = default;
  TViewCompositor(const TViewCompositor&) = delete;
  TViewCompositor& operator=(const TViewCompositor&) = delete;

  // Brings ABuffer (resized to the view) up to date, composing only the spoilt parts of the caches.
  void Paint(TBitmap32& ABuffer, const TViewContent& AContent, const TViewFront& AFront);
  // The project text in the bottom-right corner; 11 more pixels from the right edge while the
  // horizontal scroll bar shows.
  static void DrawProjectString(TBitmap32& ABuffer, const QString& AText, bool AHorzScrollBar);
  // Where DrawProjectString may draw (a little generous).
  static QRect ProjectStringRect(const QSize& ASize, const QString& AText, bool AHorzScrollBar);

  // The base picture changed: every cache.
  void InvalidatePicture();
  // Any layer may have changed: the under part and the scene.
  void InvalidateLayers();
  // The layer now at AIndex changed (-1: it left the stack): the under part when the layer lay there
  // (below the current sheet, or anywhere once gone), and the scene.
  void InvalidateLayer(int AIndex);
  // Only the current sheet or what lies above it changed: the scene, from the cached under part.
  void InvalidateCurrentSheet();
  // A layer asked for a repaint: where it was and where it is now are composed again.
  void LayerChanged(const TCustomLayer* ALayer);
  // A layer left the stack (it may be freed next): forgotten, and its part composed again.
  void LayerRemoved(const TCustomLayer* ALayer);

  // Composites of the scene and of the under part so far (whole or partial), for the view and tests.
  int CompositeCount() const { return FCompositeCount; }
  int UnderCompositeCount() const { return FUnderCompositeCount; }
  // The part of the buffer the last Paint changed (view coordinates).
  const QRegion& PaintedRegion() const { return FPaintedRegion; }
  // Memory of the caches and of the reduced copies of the picture.
  size_t CacheBytes() const;

  // Where a layer may draw in view coordinates under the collection's mapping (generous: every pixel
  // it paints lies inside). Unknown kinds of layers may draw anywhere.
  static QRect PaintBounds(const TCustomLayer* ALayer, const QRect& AView);

 private:
  // One layer as it was last composed: where it could draw, relative to the mapping's offset so that
  // it survives a scroll, and whether it was shown.
  struct TLayerRecord {
    QRectF Bounds;
    bool Visible = false;
  };

  // Composes ARegion of one cache: the background (under only) and the layers [ABegin, AEnd) that
  // reach it, each painted into that rectangle alone.
  void ComposeRegion(TBitmap32& ACache, bool AUnder, const QRegion& ARegion, const TViewContent& AContent,
                     size_t ABegin, size_t AEnd);
  void PaintBackground(TBitmap32& ABuffer, const QRect& AArea, const TViewContent& AContent);
  // The picture as it is drawn at the view's scale: itself at 100 % and above, else a scaled copy kept
  // per scale (zoomed out over a large picture, drawing from the full size costs a frame).
  const QImage& ScaledPicture(double AScale);
  // Remembers where each layer of [ABegin, AEnd) could draw now.
  void Record(size_t ABegin, size_t AEnd, const TViewMapping& AMapping, const QRect& AView);
  QRect RecordedBounds(const TCustomLayer* ALayer, const TViewMapping& AMapping) const;
  // One piece of the front drawing: where it may draw, and a key that changes with what it shows.
  enum class TFrontKind { Eraser, ToolPicture, ProjectText };
  struct TFrontPart {
    TFrontKind Kind;
    QRect Rect;
    qint64 Key = 0;
  };
  std::vector<TFrontPart> FrontParts(const TViewFront& AFront, const TViewGeometry& AGeometry,
                                     const QSize& ASize);
  static void DrawFrontPart(TBitmap32& ABuffer, const TFrontPart& APart, const TViewFront& AFront,
                            const TViewGeometry& AGeometry);

  // The layers in stack order when the caches were last composed, and where the under part ends.
  std::vector<TCustomLayer*> FLayers;
  size_t FSplit = 0;
  TViewMapping FMapping;
  bool FComposed = false;

  TBitmap32 FUnder;
  bool FUnderAll = true;
  QRegion FUnderDirty;
  TBitmap32 FScene;
  bool FSceneAll = true;
  QRegion FSceneDirty;

  // The picture the background is drawn from, as it was when last invalidated, and its reduced copies
  // by zoom (made the first time the view is zoomed out to it: a sixteenth and a quarter of the
  // picture's memory for 25 and 50 %).
  bool FPictureDirty = true;
  QImage FPicture;
  std::map<double, QImage> FScaledPictures;

  std::unordered_map<const TCustomLayer*, TLayerRecord> FRecords;
  std::unordered_set<const TCustomLayer*> FPending;

  // The buffer as painted last (its key changes whenever it is written) and the front drawn into it.
  qint64 FBufferKey = 0;
  std::vector<TFrontPart> FFront;
  // The project text's place, worked out again only when the text or the view changes.
  QString FTextFor;
  QSize FTextSize;
  bool FTextBar = false;
  QRect FTextRect;
  qint64 FTextKey = 0;
  QRegion FPaintedRegion;

  int FCompositeCount = 0;
  int FUnderCompositeCount = 0;
};
