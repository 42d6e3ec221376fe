#include "canvas/TItemSelection.h"

#include <algorithm>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TRubberbandLayerEx.h"
#include "drawing/T2DDrawObjectItem.h"
#include "platform/layers/TLayerCollection.h"
#include "sheets/TSketraLayer.h"

TItemSelection::TItemSelection(TLayerCollection& ALayers, T2DDrawPanel* APanel)
    : FLayers(ALayers), FFrame(std::make_unique<TRubberbandLayerEx>(&ALayers, APanel)) {
  FFrame->SetVisible(false);
  FFrame->MinWidth = 20;
  FFrame->MinHeight = 20;
}

TItemSelection::~TItemSelection() = default;

std::span<T2DDrawObjectItem* const> TItemSelection::Items() const {
  if (FCurrent == nullptr) return {};
  return {&FCurrent, 1};
}

TSketraLayer* TItemSelection::Sheet() const {
  return T2DDrawPanel::SheetOf(FCurrent);
}

T2DDrawObjectItem* TItemSelection::Framed() const {
  return FFrame->ChildLayer();
}

void TItemSelection::Select(T2DDrawObjectItem* AItem) {
  Attach(AItem);
  FCurrent = AItem;
}

void TItemSelection::Attach(T2DDrawObjectItem* AItem) {
  if (AItem == nullptr) return;
  FFrame->SetChildLayer(AItem);
  FFrame->OnMouseMove = AItem->OnMouseMove;
  FFrame->OnMouseDown = AItem->OnMouseDownEx;
  FFrame->OnMouseUp = AItem->OnMouseUp;
  FFrame->OnDblClick = AItem->OnDblClick;
  FFrame->SetVisible(true);
  FFrame->BringToFront();
  FLayers.SetMouseListener(FFrame.get());
  FFrame->UpdateChildLayer();
}

void TItemSelection::Hold(T2DDrawObjectItem* AItem) {
  FFrame->SetChildLayer(AItem);
  FFrame->SetVisible(false);
  FLayers.SetMouseListener(AItem);
}

void TItemSelection::Detach() {
  if (OnLetGo) OnLetGo();
  FFrame->SetChildLayer(nullptr);
  FFrame->OnMouseMove = nullptr;
  FFrame->OnMouseDown = nullptr;
  FFrame->OnMouseUp = nullptr;
  FFrame->OnDblClick = nullptr;
  FFrame->SetVisible(false);
  if (FLayers.MouseListener() == FFrame.get()) FLayers.SetMouseListener(nullptr);
}

void TItemSelection::UpdateFrame() {
  if (FFrame->ChildLayer() != nullptr) FFrame->UpdateChildLayer();
}

void TItemSelection::Clear() {
  FCurrent = nullptr;
  if (FFrame->ChildLayer() != nullptr) Detach();
  if (OnCleared) OnCleared();
}

void TItemSelection::ToolChanged() {
  if (FCurrent != nullptr && FClearOnTool) Clear();
}

void TItemSelection::SheetChanged() {
  Detach();
  Clear();
}

void TItemSelection::ItemRemoved(const T2DDrawObjectItem* AItem) {
  FCurrent = nullptr;
  // A removed item leaves the frame with it.
  if (FFrame->ChildLayer() == AItem) Detach();
}

void TItemSelection::SheetVisibilityChanged(const TSketraLayer& ASheet) {
  Detach();
  const auto items = Items();
  if (std::any_of(items.begin(), items.end(), [&](const T2DDrawObjectItem* AItem) {
        return ASheet.DrawObjectList().IndexOf(AItem) >= 0;
      }))
    Clear();
}
