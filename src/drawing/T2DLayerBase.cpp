#include "drawing/T2DLayerBase.h"

T2DLayerBase::T2DLayerBase() : FPenStyte(std::make_unique<TSketraPenStyte>()) {}

T2DLayerBase::~T2DLayerBase() = default;

float T2DLayerBase::GetScale() const {
  return 1.0f;
}

int T2DLayerBase::GetEraserRadius() const {
  return 5;
}

TColor32 T2DLayerBase::GetLayerColor() const {
  return Color32(84, 170, 236, 125);
}

T2DDrawObjectItem* T2DLayerBase::GetSelection() const {
  return nullptr;
}

void T2DLayerBase::SetSelection(T2DDrawObjectItem*) {}

void T2DLayerBase::NotifyUpdate() {}
