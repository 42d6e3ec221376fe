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

void TItemSelection::SetCurrent(T2DDrawObjectItem* AItem) {
  FItems.clear();
  if (AItem != nullptr) FItems.push_back(AItem);
}

bool TItemSelection::Contains(const T2DDrawObjectItem* AItem) const {
  return AItem != nullptr && std::find(FItems.begin(), FItems.end(), AItem) != FItems.end();
}

TSketraLayer* TItemSelection::Sheet() const {
  return T2DDrawPanel::SheetOf(Current());
}

T2DDrawObjectItem* TItemSelection::Framed() const {
  return FFrame->ChildLayer();
}

void TItemSelection::Select(T2DDrawObjectItem* AItem) {
  Attach(AItem);
  SetCurrent(AItem);
}

void TItemSelection::SelectItems(std::vector<T2DDrawObjectItem*> AItems) {
  std::erase(AItems, nullptr);
  if (AItems.empty()) {
    Clear();
    return;
  }
  if (AItems.size() == 1) {
    if (FFrame->ChildLayer() != AItems.front()) {
      if (FFrame->ChildLayer() != nullptr || FFrame->IsGroup()) Detach();
      Select(AItems.front());
    } else {
      SetCurrent(AItems.front());
    }
    return;
  }
  if (FFrame->ChildLayer() != nullptr) Detach();
  FItems = std::move(AItems);
  FFrame->SetGroup(FItems);
  FFrame->SetVisible(true);
  FFrame->BringToFront();
  FLayers.SetMouseListener(FFrame.get());
}

void TItemSelection::Toggle(T2DDrawObjectItem* AItem) {
  if (AItem == nullptr) return;
  std::vector<T2DDrawObjectItem*> items = FItems;
  if (const auto it = std::find(items.begin(), items.end(), AItem); it != items.end())
    items.erase(it);
  else
    items.push_back(AItem);
  SelectItems(std::move(items));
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
  FFrame->SetGroup({});
  FFrame->SetChildLayer(nullptr);
  FFrame->OnMouseMove = nullptr;
  FFrame->OnMouseDown = nullptr;
  FFrame->OnMouseUp = nullptr;
  FFrame->OnDblClick = nullptr;
  FFrame->SetVisible(false);
  if (FLayers.MouseListener() == FFrame.get()) FLayers.SetMouseListener(nullptr);
}

void TItemSelection::UpdateFrame() {
  if (FFrame->ChildLayer() != nullptr || FFrame->IsGroup()) FFrame->UpdateChildLayer();
}

void TItemSelection::Clear() {
  FItems.clear();
  if (FFrame->ChildLayer() != nullptr || FFrame->IsGroup()) Detach();
  if (OnCleared) OnCleared();
}

void TItemSelection::ToolChanged() {
  if (!FItems.empty() && FClearOnTool) Clear();
}

void TItemSelection::SheetChanged() {
  Detach();
  Clear();
}

void TItemSelection::ItemRemoved(const T2DDrawObjectItem* AItem) {
  if (IsGroup()) {
    // The rest of a group stays selected.
    std::vector<T2DDrawObjectItem*> rest = FItems;
    std::erase(rest, AItem);
    if (rest.size() != FItems.size()) SelectItems(std::move(rest));
    return;
  }
  FItems.clear();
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
