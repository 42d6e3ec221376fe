#include "uikit/TXGTitleControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

TXGTitleControl::TXGTitleControl(QWidget* parent) : TXGBaseCustomControl(parent) {
  resize(140, 25);
  // Square: the row sits flush in the caption corner.
  FRadius = 0;
  FShowFrame = false;
  FIsHotFrame = false;
  auto make = [this](const QString& hint) {
    auto* b = new TXGImageToolButton(this);
    b->resize(30, 25);
    b->SetIsShowFrame(false);
    b->SetIsHotBkColor(true);
    b->SetRadius(0);
    b->setToolTip(hint);
    return b;
  };
  FBtnClose = make(QStringLiteral("关闭"));
  FBtnMax = make(QStringLiteral("最大化"));
  FBtnMin = make(QStringLiteral("最小化"));
  FBtnReport = make(QStringLiteral("反馈"));
  FBtnMin->OnClick = [this](QWidget*) {
    if (FOnMin) FOnMin();
  };
  FBtnMax->OnClick = [this](QWidget*) { AutoChageState(); };
  FBtnClose->OnClick = [this](QWidget*) {
    if (FOnClose) FOnClose();
  };
  FBtnReport->OnClick = [this](QWidget*) {
    if (FOnReport) FOnReport();
  };
  ApplyColors();
  SetButtonTypes(FButtonTypes);
  AdjustLayout();
}

TXGImageToolButton* TXGTitleControl::Button(TSysButtonType t) const {
  switch (t) {
    case sbClose:
      return FBtnClose;
    case sbMax:
      return FBtnMax;
    case sbMin:
      return FBtnMin;
    case sbReport:
      return FBtnReport;
  }
  return nullptr;
}

void TXGTitleControl::SetButtonBKColor(const QColor& c) {
  FButtonBKColor = c;
  ApplyColors();
}

void TXGTitleControl::SetCloseButtonColor(const QColor& c) {
  FCloseButtonColor = c;
  ApplyColors();
}

void TXGTitleControl::ApplyColors() {
  FBtnClose->SetHotBkColor(FCloseButtonColor);
  for (auto* b : {FBtnMax, FBtnMin, FBtnReport}) b->SetHotBkColor(FButtonBKColor);
  update();
}

void TXGTitleControl::SetButtonTypes(TSysButtonTypes AValue) {
  FButtonTypes = AValue;
  FBtnClose->setVisible(AValue & sbClose);
  FBtnMax->setVisible(AValue & sbMax);
  FBtnMin->setVisible(AValue & sbMin);
  FBtnReport->setVisible(AValue & sbReport);
  // The buttons are not laid out by isVisible() since the control may not be shown yet.
  resize(GetAutoWidthSize(), height());
  AdjustLayout();
  UpdateIcons();
}

int TXGTitleControl::GetAutoWidthSize() const {
  int w = 0;
  if (FButtonTypes & sbClose) w += FBtnClose->width();
  if (FButtonTypes & sbMax) w += FBtnMax->width();
  if (FButtonTypes & sbMin) w += FBtnMin->width();
  if (FButtonTypes & sbReport) w += FBtnReport->width();
  return w;
}

void TXGTitleControl::AdjustLayout() {
  int right = width();
  const std::pair<TXGImageToolButton*, TSysButtonType> order[] = {
      {FBtnClose, sbClose}, {FBtnMax, sbMax}, {FBtnMin, sbMin}, {FBtnReport, sbReport}};
  for (auto [b, t] : order) {
    if (!(FButtonTypes & t)) continue;
    b->setGeometry(right - b->width(), 0, b->width(), height());
    right -= b->width();
  }
}

void TXGTitleControl::SetButtonEvent(TProc AMin, TProc AMax, TProc AClose, TProc AReport) {
  FOnMin = std::move(AMin);
  FOnMax = std::move(AMax);
  FOnClose = std::move(AClose);
  FOnReport = std::move(AReport);
}

void TXGTitleControl::AutoChageState() {
  if (FOnMax) FOnMax();
  UpdateIcons();
}

namespace {
void LoadSet(const QString& path, std::array<QImage, 5>& icons) {
  static const char* const kNames[] = {"Max.png", "Restore.png", "Min.png", "Close.png", "Report.png"};
  for (int i = 0; i < 5; ++i) icons[i] = XGLoadPicture(path + QLatin1String(kNames[i]));
}
}  // namespace

void TXGTitleControl::SetIconPath(const QString& APath) {
  FIconPath = APath;
  LoadSet(APath, FIcons);
  UpdateIcons();
}

void TXGTitleControl::SetHotPath(const QString& APath) {
  FHotPath = APath;
  LoadSet(APath, FHotIcons);
  UpdateIcons();
}

void TXGTitleControl::UpdateIcons() {
  const bool restore = (FButtonTypes & sbMax) && Form() && Form()->isMaximized();
  const int mx = restore ? kRestore : kMax;
  FBtnMax->SetDefaultIcon(FIcons[mx]);
  FBtnMax->SetHotIcon(FHotIcons[mx]);
  FBtnMax->setToolTip(restore ? QStringLiteral("还原") : QStringLiteral("最大化"));
  FBtnMin->SetDefaultIcon(FIcons[kMin]);
  FBtnMin->SetHotIcon(FHotIcons[kMin]);
  FBtnClose->SetDefaultIcon(FIcons[kClose]);
  FBtnClose->SetHotIcon(FHotIcons[kClose]);
  FBtnReport->SetDefaultIcon(FIcons[kReport]);
  FBtnReport->SetHotIcon(FHotIcons[kReport]);
  update();
}

void TXGTitleControl::DrawContent(QPainter& p) {
  FillShape(p, FColor);
}

void TXGTitleControl::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
}
