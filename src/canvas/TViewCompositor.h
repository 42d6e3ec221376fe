#pragma once

#include <QString>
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
  // Painted bottom first with their own mapping, which must be Geometry's.
  const TLayerCollection& Layers;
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

// Paints the view from three caches, each made from the one below it:
//   background  the white view with the base picture drawn in;
//   under       the background and every layer below the current sheet's wash;
//   scene       the under part and the current sheet with everything above it.
// The front drawing (eraser circle, tool picture, project text) goes over a shared copy of the scene
// on every paint. A cache is made again when it was invalidated, and also, without being told, when
// the view's size or mapping (zoom, scroll) is not the one it was made for. Whenever the scene is made
// again, the under part is too if the current sheet's wash moved or another layer took a place below
// it; a change of the current sheet alone therefore needs no more than InvalidateCurrentSheet.
class TViewCompositor {
 public:
  // Paints the whole view into ABuffer (resized to the view), re-composing only the spoilt caches.
  void Paint(TBitmap32& ABuffer, const TViewContent& AContent, const TViewFront& AFront);
  // The project text in the bottom-right corner; 11 more pixels from the right edge while the
  // horizontal scroll bar shows.
  static void DrawProjectString(TBitmap32& ABuffer, const QString& AText, bool AHorzScrollBar);

  // The base picture changed: every cache.
  void InvalidatePicture();
  // Any layer may have changed: the under part and the scene.
  void InvalidateLayers();
  // The layer now at AIndex changed (-1: it left the stack): the under part when the layer lay there
  // (below the current sheet, or anywhere once gone), and the scene.
  void InvalidateLayer(int AIndex);
  // Only the current sheet or what lies above it changed: the scene, from the cached under part.
  void InvalidateCurrentSheet();

  // Composites of the scene and of the under part so far, for the view and tests.
  int CompositeCount() const { return FCompositeCount; }
  int UnderCompositeCount() const { return FUnderCompositeCount; }

 private:
  void PaintBackground(TBitmap32& ABuffer, const TViewContent& AContent);
  static void PaintFront(TBitmap32& ABuffer, const TViewFront& AFront, const TViewGeometry& AGeometry);

  // The last composite of picture and layers, reused while only the front drawing changes.
  TBitmap32 FScene;
  bool FSceneDirty = true;
  TViewMapping FSceneMapping;
  int FCompositeCount = 0;
  // The picture and every layer below the current sheet's wash, reused while only the current sheet
  // (its ink, its items, the frame above it) changes: the layers it was made of, in order.
  TBitmap32 FUnder;
  bool FUnderDirty = true;
  int FUnderCount = 0;
  std::vector<TCustomLayer*> FUnderLayers;
  TViewMapping FUnderMapping;
  int FUnderCompositeCount = 0;
  // The white view with the base picture drawn in, for the mapping it was made for.
  TBitmap32 FBackground;
  bool FBackgroundDirty = true;
  TViewMapping FBackgroundMapping;
};
