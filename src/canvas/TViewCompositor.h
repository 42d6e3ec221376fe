#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"
#include "platform/raster/TFloatRect.h"
#include "platform/raster/TouchedGroups.h"
#include "records/SketraEnums.h"

class TCustomLayer;
class T2DTextItem;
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
  // The rubber band the move tool is drawing, in view coordinates; empty when none.
  QRect Band;
};

// Paints the view from two caches the size of the view, each made from the one before:
//   under  white, the base picture and every layer below the current sheet's wash;
//   scene  the under part with the current sheet and everything above it painted over it.
// The buffer the view shows is the scene with the front drawing (eraser circle, tool picture, project
// text) over it, which is never cached.
//
// A sheet's ink and items are painted onto a clear sheet of their own and laid over the rest as one.
// Below both caches every sheet keeps them as sparse tiles at the view's scale (64-pixel squares that
// hold something; empty squares cost nothing), per zoom level and built only where the view has shown
// them. A zoom step back to a level seen before, showing or hiding a sheet and a change of the stack's
// order compose these tiles with the washes and never paint the items again. The current sheet changes
// under the user's hand: a small part (a pen point, a drag) paints it there rather than making whole
// tiles, and its tiles are made again where it changed only when a large part is next composed. Tiles
// of levels other than the current one are dropped first when the tiles outgrow their budget.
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
  // Any layer may have changed: the under part, the scene and every sheet's tiles.
  void InvalidateLayers();
  // Only the order, the visibility or the zoom of the layers changed: both caches are composed again
  // from the sheets' tiles, which stay.
  void InvalidateStack();
  // The layers of the sheet whose wash is AHead may have changed in any way: its tiles are dropped.
  void InvalidateRun(const TCustomLayer* AHead);
  // The layer now at AIndex changed (-1: it left the stack): the under part when the layer lay there
  // (below the current sheet, or anywhere once gone), and the scene.
  void InvalidateLayer(int AIndex);
  // Only the current sheet or what lies above it changed: the scene, from the cached under part.
  void InvalidateCurrentSheet();
  // A layer asked for a repaint: where it was and where it is now are composed again.
  void LayerChanged(const TCustomLayer* ALayer);
  // While set, layers asking for a repaint are not heard: the stack is being reordered, which changes
  // no layer (InvalidateStack composes the view again).
  void SetReordering(bool AValue) { FReordering = AValue; }
  // A layer left the stack (it may be freed next): forgotten, and its part composed again.
  void LayerRemoved(const TCustomLayer* ALayer);

  // Composites of the scene and of the under part so far (whole or partial), for the view and tests.
  int CompositeCount() const { return FCompositeCount; }
  int UnderCompositeCount() const { return FUnderCompositeCount; }
  // The part of the buffer the last Paint changed (view coordinates).
  const QRegion& PaintedRegion() const { return FPaintedRegion; }
  // Memory of the caches and of the reduced copies of the picture, tiles included.
  size_t CacheBytes() const;
  // Memory of the sheets' tiles alone.
  size_t TileBytes() const;
  // How much the tiles may hold before those out of sight are dropped.
  void SetTileBudget(size_t ABytes) { FTileBudget = ABytes; }
  // Tiles rendered from the layers so far (empty ones included), for tests.
  int TileRenderCount() const { return FTileRenderCount; }
  static constexpr int kTileSize = 64;

  // Where a layer may draw in view coordinates under the collection's mapping (generous: every pixel
  // it paints lies inside). Unknown kinds of layers may draw anywhere.
  static QRect PaintBounds(const TCustomLayer* ALayer, const QRect& AView);

 private:
  // One layer as it was last composed: where it could draw, in picture coordinates so that it survives
  // a scroll and a zoom, and whether it was shown.
  struct TLayerRecord {
    QRectF Bounds;
    bool Visible = false;
  };

  // A square of a sheet's ink and items over transparent; no data: nothing is drawn there. Else one
  // byte per row says which of its eight 8-pixel groups hold anything (bit g: pixels 8g to 8g + 7),
  // and only those groups' pixels follow, row by row: strokes and outlines cover little of the tiles
  // they cross, and a blend visits only what they cover.
  struct TTile {
    std::unique_ptr<quint32[]> Data;
    quint32 Bytes = 0;
    const quint8* Groups() const { return reinterpret_cast<const quint8*>(Data.get()); }
    const quint32* Packed() const { return Data.get() + kTileSize / 4; }
  };
  // The tiles of one run at one zoom level (and one fraction of the scroll offset, which moves every
  // pixel the layers draw).
  struct TTileKey {
    double ScaleX = 1, ScaleY = 1, FracX = 0, FracY = 0;
    bool operator<(const TTileKey& o) const {
      if (ScaleX != o.ScaleX) return ScaleX < o.ScaleX;
      if (ScaleY != o.ScaleY) return ScaleY < o.ScaleY;
      if (FracX != o.FracX) return FracX < o.FracX;
      return FracY < o.FracY;
    }
  };
  struct TTileSet {
    // The tiles made that hold something.
    std::unordered_map<quint64, TTile> Tiles;
    // Which tiles are made, whether they hold something or not: a bit for each of 8 x 8 tiles. Most
    // tiles of a sheet are empty, and cost no tile of their own.
    std::unordered_map<quint64, quint64> Made;
    size_t Bytes = 0;
    quint64 LastUse = 0;

    bool IsMade(int ATx, int ATy) const;
    void SetMade(int ATx, int ATy);
    // Forgets the tiles from (ATx0, ATy0) to (ATx1, ATy1), made or not.
    void Unmake(int ATx0, int ATy0, int ATx1, int ATy1);
  };
  // The cacheable layers (ink, items: those that paint their own state) that follow one other layer (a
  // sheet's wash; null: the bottom of the stack) up to the next layer that is not cacheable.
  struct TRun {
    std::vector<TCustomLayer*> Members;
    // Whether each member was shown when the tiles were painted.
    std::vector<char> Shown;
    std::map<TTileKey, TTileSet> Sets;
    std::vector<QRect> Reach;
    quint64 ReachSerial = 0;
    // The current sheet's run, which changes under the user's hand: its tiles are dropped where it
    // changes and made again only when a large part of the view is composed; a small part paints it
    // straight onto a clear scratch and lays that over the rest, which gives the same pixels.
    bool Current = false;
    quint64 Seen = 0;
  };
  // A stretch of the stack as it is composed: one layer painted directly, or a run's tiles.
  struct TSegment {
    size_t Begin = 0;
    size_t End = 0;
    TRun* Run = nullptr;
  };

  TTileKey CurrentTileKey() const;
  QPoint TileOrigin() const;
  void RebuildRuns(const TCustomLayer* ACurrentWash);
  // Members of a run whose visibility differs from their tiles' spoil them (unless the whole run is
  // hidden, which shows nothing of it).
  void ReconcileShown(TRun& ARun, const QRect& AView);
  // Drops the run's tiles that meet AViewRect at this zoom, and all of its other zoom levels.
  void SpoilRun(TRun& ARun, const QRect& AViewRect);
  // The tiles ARegion meets at this zoom, as one region (view coordinates).
  QRegion WholeTiles(const QRegion& ARegion) const;
  void DropSet(TTileSet& ASet);
  // The tiles of ARun that ARegion meets (within AView) and that are not made yet, as bands of whole
  // tiles in view coordinates.
  QRegion MissingTiles(TRun& ARun, const QRegion& ARegion, const QRect& AView);
  void MakeTiles(TRun& ARun, const QRegion& AMissing, const TViewContent& AContent, const QRect& AView);
  // Makes the missing tiles of every run among ASegments (view coordinates).
  void EnsureAllTiles(const std::vector<const TSegment*>& ASegments, const QRegion& ARegion,
                      const TViewContent& AContent, const QRect& AView);
  void BlendTiles(TRun& ARun, QImage& ATarget, const QRect& AArea, const QPoint& AOrigin);
  // From ASegments[AFrom] on, the longest stretch of washes and of other sheets' tiles that can be laid
  // tile by tile with the washes between two sheets' tiles folded into one colour: it ends at any other
  // layer, at the current sheet and where the under part ends, so that every part of the view folds
  // the same washes whichever part is composed. AColours gets the premultiplied colour of each of its
  // segments (0: tiles, or a wash that adds nothing here), AArea where the washes lie (APart's
  // coordinates: they all cover the same area). Returns its end, or AFrom when it holds one wash, or
  // none and fewer than two sheets' tiles, which gain nothing.
  size_t WashChain(const std::vector<const TSegment*>& ASegments, size_t AFrom, const QRect& APart,
                   std::vector<quint32>& AColours, QRect& AArea) const;
  // Lays the stretch ASegments[AFrom, ATo) that WashChain found over AArea of ATarget (whose top left
  // lies at AOrigin in the view), the washes at AWashArea (ATarget's coordinates).
  void LayWashChain(const std::vector<const TSegment*>& ASegments, size_t AFrom, size_t ATo,
                    const std::vector<quint32>& AColours, const QRect& AWashArea, QImage& ATarget,
                    const QRect& AArea, const QPoint& AOrigin);
  // Where each member of ARun may draw (view coordinates), worked out once per paint.
  void UpdateReach(TRun& ARun, const QRect& AView);
  // Lays ARun over APart (AInView in the view) as its tiles would: its shown members painted onto a
  // clear scratch, laid over as one. Its reach must be up to date and the layers' mapping moved to
  // APart.
  void PaintRun(const TRun& ARun, TBitmap32& APart, const QRect& AInView);
  void TrimTiles(const QRect& AView);

  // Composes ARegion of one cache: the background (under only) and the layers [ABegin, AEnd) that
  // reach it, each painted into that rectangle alone. The cache's top left lies at AOrigin in the view
  // (even; not the view's own corner only for the look-ahead, which is never composed while a note is
  // being edited).
  void ComposeRegion(TBitmap32& ACache, bool AUnder, const QRegion& ARegion, const TViewContent& AContent,
                     size_t ABegin, size_t AEnd, const QPoint& AOrigin = QPoint());
  // A pan along one axis: the strip that came into view, taken from the look-ahead, which is composed
  // afresh (reaching past the edge the view moves towards) when it does not hold the strip.
  void PaintPanStrip(TBitmap32& ABuffer, const QRect& AStrip, const QPoint& AShift,
                     const TViewContent& AContent);
  void PaintBackground(TBitmap32& ABuffer, const QRect& AArea, const TViewContent& AContent);
  // The picture as it is drawn at the view's scale: itself at 100 % and above, else a scaled copy kept
  // per scale (zoomed out over a large picture, drawing from the full size costs a frame).
  const QImage& ScaledPicture(double AScale);
  // APicture drawn into ATarget (view coordinates, not on whole pixels) over transparent, on whole
  // pixels: its top left lies at AAt in the view. Kept until the target or the picture changes.
  const QImage& PlacedPicture(const QImage& APicture, const QRectF& ATarget, QPoint& AAt);
  // Whether every pixel of APicture (the picture or one of its reduced copies) is opaque, found once.
  bool Opaque(const QImage& APicture);
  // Remembers where each layer of [ABegin, AEnd) could draw now.
  void Record(size_t ABegin, size_t AEnd, const TViewMapping& AMapping, const QRect& AView);
  QRect RecordedBounds(const TCustomLayer* ALayer, const TViewMapping& AMapping) const;
  // One piece of the front drawing: where it may draw, and a key that changes with what it shows.
  enum class TFrontKind { Eraser, ToolPicture, ProjectText, Band };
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
  // The notes among FLayers, looked up again only when the stack changes: a pan step of a large
  // project cannot afford a type test of every layer.
  std::vector<const T2DTextItem*> FNotes;
  bool FNotesValid = false;
  size_t FSplit = 0;
  TViewMapping FMapping;
  bool FComposed = false;

  TBitmap32 FUnder;
  bool FUnderAll = true;
  // A scroll the under part has not followed yet.
  QPoint FUnderLag;
  QRegion FUnderDirty;
  TBitmap32 FScene;
  // Where missing tiles are painted before they are cut out.
  TBitmap32 FScratch;
  TTouchedGroups FTouched;  // where the scratch was painted since it was last cut
  // Where the current sheet is painted before it is laid over a small part.
  TBitmap32 FRunScratch;
  bool FSceneAll = true;
  // A scroll the scene has not followed yet.
  QPoint FSceneLag;
  QRegion FSceneDirty;
  // The stack composed beyond the view's edge while it pans, so that the next steps' strips are copied
  // rather than composed one by one; where it lies in the view now. Valid only while the view does
  // nothing but pan.
  TBitmap32 FAhead;
  QRect FAheadRect;
  bool FAheadValid = false;

  // The picture the background is drawn from, as it was when last invalidated, and its reduced copies
  // by zoom (made the first time the view is zoomed out to it: a sixteenth and a quarter of the
  // picture's memory for 25 and 50 %).
  bool FPictureDirty = true;
  QImage FPicture;
  std::map<double, QImage> FScaledPictures;
  // The picture drawn at a fraction of a pixel (PlacedPicture), for the rectangle it was drawn for.
  QImage FPlacedPicture;
  QRectF FPlacedRect;
  qint64 FPlacedFrom = 0;
  std::unordered_map<qint64, bool> FOpaque;

  std::unordered_map<const TCustomLayer*, TLayerRecord> FRecords;
  std::unordered_map<const TCustomLayer*, TRun> FRuns;
  // The run each cacheable layer is in, and its place among the run's members.
  struct TRunPlace {
    TRun* Run = nullptr;
    size_t Index = 0;
  };
  std::unordered_map<const TCustomLayer*, TRunPlace> FRunOf;
  std::vector<TSegment> FSegments;
  bool FRebuildRuns = true;
  bool FReordering = false;
  quint64 FSerial = 0;
  quint64 FPaintSerial = 0;
  size_t FTileBytes = 0;
  size_t FTileBudget = size_t{192} << 20;
  int FTileRenderCount = 0;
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
