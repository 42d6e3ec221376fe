#include "canvas/TViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
// A bar over a picture extent (in view pixels) shown through a page of the view.
TViewScrollBar MakeScrollBar(double AExtent, int APageSize, double APosition, double APercent) {
  TViewScrollBar bar;
  bar.Range = static_cast<int>(std::lround(AExtent));
  bar.PageSize = APageSize;
  bar.Position = static_cast<int>(std::lround(APosition));
  bar.Percent = APercent;
  bar.Visible = bar.Range > bar.PageSize;
  return bar;
}
}  // namespace

void TViewGeometry::SetPictureSize(int AWidth, int AHeight) {
  FPictureWidth = std::max(0, AWidth);
  FPictureHeight = std::max(0, AHeight);
}

void TViewGeometry::SetViewSize(int AWidth, int AHeight) {
  FViewWidth = std::max(0, AWidth);
  FViewHeight = std::max(0, AHeight);
}

void TViewGeometry::SetScale(double AScale) {
  if (AScale > 0) FScale = AScale;
}

void TViewGeometry::SetScaleIndex(int AIndex) {
  if (IsScaleIndex(AIndex)) FScaleIndex = AIndex;
}

int TViewGeometry::StepScaleIndex(bool IsDown) const {
  if (IsDown) return FScaleIndex > 0 ? FScaleIndex - 1 : FScaleIndex;
  return IsScaleIndex(FScaleIndex + 1) ? FScaleIndex + 1 : FScaleIndex;
}

void TViewGeometry::SetScrollPosition(double AX, double AY) {
  FScrollX = AX;
  FScrollY = AY;
}

double TViewGeometry::MaxScrollX() const {
  return std::max(0.0, ZoomedWidth() - FViewWidth);
}

double TViewGeometry::MaxScrollY() const {
  return std::max(0.0, ZoomedHeight() - FViewHeight);
}

QPointF TViewGeometry::ScrolledBy(double ADX, double ADY) const {
  return {std::clamp(FScrollX + ADX, 0.0, MaxScrollX()), std::clamp(FScrollY + ADY, 0.0, MaxScrollY())};
}

QPointF TViewGeometry::LayoutScroll() const {
  if (!FIsCenter) return {0, 0};
  return {std::max(0.0, (ZoomedWidth() - FViewWidth) / 2), std::max(0.0, (ZoomedHeight() - FViewHeight) / 2)};
}

TViewScrollBar TViewGeometry::HorzScrollBar() const {
  return MakeScrollBar(ZoomedWidth(), FViewWidth, FScrollX, FHorzPercent);
}

TViewScrollBar TViewGeometry::VertScrollBar() const {
  return MakeScrollBar(ZoomedHeight(), FViewHeight, FScrollY, FVertPercent);
}

void TViewGeometry::SyncPercents() {
  const TViewScrollBar h = HorzScrollBar();
  const TViewScrollBar v = VertScrollBar();
  FHorzPercent = h.PageSize < h.Range ? FScrollX / (h.Range - h.PageSize) * 100 : 0;
  FVertPercent = v.PageSize < v.Range ? FScrollY / (v.Range - v.PageSize) * 100 : 0;
}

double TViewGeometry::PercentPosition(bool AVertical, double APercent) const {
  const TViewScrollBar bar = AVertical ? VertScrollBar() : HorzScrollBar();
  const double travel = std::max(0, bar.Range - bar.PageSize);
  return std::clamp(std::nearbyint(APercent * travel / 100), 0.0, travel);
}

void TViewGeometry::SetPercent(bool AVertical, double APercent) {
  (AVertical ? FVertPercent : FHorzPercent) = APercent;
}

TViewMapping TViewGeometry::Mapping() const {
  TViewMapping m;
  m.ScaleX = m.ScaleY = FScale;
  const double w = ZoomedWidth();
  const double h = ZoomedHeight();
  m.OffsetX = w < FViewWidth ? (FViewWidth - w) / 2 : -FScrollX;
  m.OffsetY = h < FViewHeight ? (FViewHeight - h) / 2 : -FScrollY;
  return m;
}

TFloatRect TViewGeometry::PictureViewRect() const {
  const TViewMapping m = Mapping();
  // The corners map as any picture point does (which also turns an offset of -0 into 0).
  return {static_cast<TFloat>(0.0 * m.ScaleX + m.OffsetX), static_cast<TFloat>(0.0 * m.ScaleY + m.OffsetY),
          static_cast<TFloat>(FPictureWidth * m.ScaleX + m.OffsetX),
          static_cast<TFloat>(FPictureHeight * m.ScaleY + m.OffsetY)};
}

QPointF TViewGeometry::ControlToBitmap(int X, int Y) const {
  const TViewMapping m = Mapping();
  return {(X - m.OffsetX) / m.ScaleX, (Y - m.OffsetY) / m.ScaleY};
}

void TViewGeometry::AdjustPastePosition(TFloatRect& ARect, TFloatPoint& AOffset) const {
  const TFloat left = ARect.Left;
  const TFloat top = ARect.Top;
  ARect.Left += AOffset.X;
  ARect.Right += AOffset.X;
  ARect.Top += AOffset.Y;
  ARect.Bottom += AOffset.Y;
  const double s = FScale;
  const double visibleW = std::min<double>(FViewWidth, FPictureWidth * s);
  if (s * ARect.Right - FScrollX > visibleW) {
    const TFloat width = ARect.Width();
    AOffset.X = static_cast<TFloat>(FScrollX / s - left);
    ARect.Left = static_cast<TFloat>(FScrollX / s);
    ARect.Right = ARect.Left + width;
  }
  const double visibleH = std::min<double>(FViewHeight, FPictureHeight * s);
  if (s * ARect.Bottom - FScrollY > visibleH) {
    const TFloat height = ARect.Height();
    AOffset.Y = static_cast<TFloat>(FScrollY / s - top);
    ARect.Top = static_cast<TFloat>(FScrollY / s);
    ARect.Bottom = ARect.Top + height;
  }
  AOffset.X += 30;
  AOffset.Y += 30;
}
