#pragma once

#include <memory>

#include "platform/raster/TColor32.h"
#include "records/TSketraPenStyte.h"

class T2DDrawContext;
class T2DDrawObjectItem;

// The host through which a drawing object asks its sheet for the zoom, the pen style, the eraser size,
// the sheet colour and the selection. The sheet overrides every operation; the defaults serve objects
// that live without a sheet (tests, the command-line renderer).
class T2DLayerBase {
 public:
  T2DLayerBase();
  virtual ~T2DLayerBase();
  T2DLayerBase(const T2DLayerBase&) = delete;
  T2DLayerBase& operator=(const T2DLayerBase&) = delete;

  virtual float GetScale() const;
  virtual int GetEraserRadius() const;
  virtual TColor32 GetLayerColor() const;
  virtual T2DDrawObjectItem* GetSelection() const;
  virtual void SetSelection(T2DDrawObjectItem* AItem);
  virtual void NotifyUpdate();

  float Scale() const { return GetScale(); }
  int EraserRadius() const { return GetEraserRadius(); }
  TColor32 LayerColor() const { return GetLayerColor(); }
  T2DDrawObjectItem* Selection() const { return GetSelection(); }

  TSketraPenStyte* PenStyte() const { return FPenStyte.get(); }

  // What the items of this host share with the rest of the view; set by whoever owns the host and
  // the context, which outlives the host. None: items behave as without a view (zoom 1, no sound).
  T2DDrawContext* DrawContext() const { return FDrawContext; }
  void SetDrawContext(T2DDrawContext* AContext) { FDrawContext = AContext; }

 private:
  std::unique_ptr<TSketraPenStyte> FPenStyte;
  T2DDrawContext* FDrawContext = nullptr;
};
