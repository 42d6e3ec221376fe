#include "uikit/TXGMenuPopWindow.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>
#include <QWindow>
#include <algorithm>

#include "uikit/TXGPopupMenu.h"
#include "uikit/XGKitPictures.h"
#include "uikit/XGMenuMath.h"
#include "uikit/XGShape.h"

namespace {
QString PlainCaption(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

QRect DesktopAt(const QPoint& p) {
  QScreen* s = QGuiApplication::screenAt(p);
  if (!s) s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// Draws the logical source rectangle `src` of the menu picture into `dst`.
void Slice(QPainter& p, const QImage& pic, const QRectF& dst, const QRectF& src) {
  if (dst.width() <= 0 || dst.height() <= 0) return;
  const qreal d = pic.devicePixelRatio();
  p.drawImage(dst, pic, QRectF(src.topLeft() * d, src.size() * d));
}
}  // namespace

TXGMenuPopWindow::TXGMenuPopWindow(TXGPopupMenu* AMenu, TXGMenuItem* AItems, TXGMenuItemInfo* AParentInfo)
    : TXGPopUpControl(nullptr), FMenu(AMenu), FItems(AItems), FParentInfo(AParentInfo) {
  // No widget parent: the menu owns its windows, and closing the owner's window must not free them
  // behind its back. The owner's window is made their transient parent when they are shown.
  setFont(AMenu->Font);
}

void TXGMenuPopWindow::AttachToOwner() {
  QWidget* owner = FMenu->Owner() ? FMenu->Owner()->window() : nullptr;
  if (!owner || !owner->windowHandle()) return;
  winId();
  if (windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());
}

TXGMenuPopWindow::~TXGMenuPopWindow() {
  for (auto& r : FRows)
    if (r->TimerId) killTimer(r->TimerId);
}

void TXGMenuPopWindow::BuildRows() {
  FRows.clear();
  FSelected = -1;
  const QFontMetrics fm(font());
  std::vector<TXGMenuRowShape> shapes;
  for (int i = 0; i < FItems->Count(); ++i) {
    TXGMenuItem* it = FItems->Item(i);
    if (!it->Visible) continue;
    auto info = std::make_unique<TXGMenuItemInfo>();
    info->MenuItem = it;
    info->IsLine = it->IsSeparator();
    info->Owner = this;
    info->ParentInfo = FParentInfo;
    shapes.push_back({info->IsLine ? 0 : fm.horizontalAdvance(PlainCaption(it->Caption)), info->IsLine,
                      it->HasSubItems()});
    FRows.push_back(std::move(info));
  }
  const TXGMenuLayout l = XGLayoutMenu(shapes);
  for (size_t i = 0; i < FRows.size(); ++i) FRows[i]->ItemRect = l.Rows[i];
  resize(l.Width, l.Height);
}

void TXGMenuPopWindow::CopyMenuSettings() {
  AlphaBlend = FMenu->AlphaBlend;
  AlphaBlendValue = FMenu->AlphaBlendValue;
  TransparentColor = FMenu->TransparentColor;
  TransparentColorValue = FMenu->TransparentColorValue;
  OwnerDraw = FMenu->OwnerDraw;
  OnDrawItem = FMenu->OnDrawItem;
}

void TXGMenuPopWindow::ApplyTransparency() {
  setWindowOpacity(AlphaBlend ? std::clamp(AlphaBlendValue, 0, 255) / 255.0 : 1.0);
  if (!TransparentColor) {
    if (!mask().isEmpty()) clearMask();
    return;
  }
  QImage img = Render();
  if (img.size() != size()) img = img.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  img = img.convertToFormat(QImage::Format_RGB32);
  // The window's shape: every run of pixels of another colour, row by row.
  const QRgb cut = TransparentColorValue.rgb() | 0xFF000000u;
  QRegion shape;
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width();) {
      if ((line[x] | 0xFF000000u) == cut) {
        ++x;
        continue;
      }
      const int from = x;
      while (x < img.width() && (line[x] | 0xFF000000u) != cut) ++x;
      shape += QRect(from, y, x - from, 1);
    }
  }
  if (shape != mask()) setMask(shape);
}

void TXGMenuPopWindow::ShowAt(const QPoint& APos) {
  CopyMenuSettings();
  ApplyTransparency();
  move(XGPlaceMenu(APos, size(), DesktopAt(APos)));
  AttachToOwner();
  show();
  raise();
  if (FMenu->ShowShadow) {
    FShadow.Size = FMenu->ShadowSize;
    FShadow.xOffset = FMenu->ShadowOffSetX;
    FShadow.yOffset = FMenu->ShadowOffSetY;
    FShadow.ShadowColor = FMenu->ShadowColor;
    FShadow.MaskStyle = FMenu->MaskStyle;
    FShadow.Darkness = 100;
    FShadow.CreateShadowWindow(this);
  }
}

void TXGMenuPopWindow::HideWindow() {
  for (auto& r : FRows) {
    if (r->SubWindow) r->SubWindow->HideWindow();
    if (r->TimerId) killTimer(r->TimerId);
    r->TimerId = 0;
    r->TimerState = TXGMenuItemInfo::tsNone;
  }
  FShadow.Hide();
  hide();
}

bool TXGMenuPopWindow::IsSelectable(int i) const {
  return i >= 0 && i < RowCount() && !FRows[i]->IsLine && FRows[i]->MenuItem->Enabled;
}

int TXGMenuPopWindow::RowAtY(int y) const {
  for (int i = 0; i < RowCount(); ++i) {
    const QRect& r = FRows[i]->ItemRect;
    if (r.top() < y && y < r.bottom() + 1) return i;
  }
  return -1;
}

TXGMenuPopWindow* TXGMenuPopWindow::DeepestShown() {
  if (!isVisible()) return nullptr;
  for (auto& r : FRows)
    if (r->SubWindow && r->SubWindow->isVisible()) {
      TXGMenuPopWindow* d = r->SubWindow->DeepestShown();
      return d ? d : this;
    }
  return this;
}

void TXGMenuPopWindow::StartRowTimer(int i, TXGMenuItemInfo::TTimerState s) {
  auto& r = FRows[i];
  if (r->TimerId) killTimer(r->TimerId);
  r->TimerState = s;
  r->TimerId = startTimer(200);
}

void TXGMenuPopWindow::SelectRow(int i, bool AOpenAtOnce) {
  if (i >= 0 && !IsSelectable(i)) return;
  for (int k = 0; k < RowCount(); ++k) {
    auto& r = FRows[k];
    if (k == i) continue;
    r->Selected = false;
    if (r->SubWindow && r->SubShown) StartRowTimer(k, TXGMenuItemInfo::tsClosing);
  }
  FSelected = i;
  if (i >= 0) {
    auto& r = FRows[i];
    const bool was = r->Selected;
    r->Selected = true;
    if (r->MenuItem->HasSubItems() && !(r->SubWindow && r->SubShown)) {
      if (AOpenAtOnce)
        OpenSub(i);
      else if (!was || r->TimerState == TXGMenuItemInfo::tsNone)
        StartRowTimer(i, TXGMenuItemInfo::tsOpening);
    } else if (r->TimerState == TXGMenuItemInfo::tsClosing) {
      r->TimerState = TXGMenuItemInfo::tsNone;
    }
  }
  // The selection bar changes which pixels carry the cut-out colour.
  if (TransparentColor) ApplyTransparency();
  update();
}

void TXGMenuPopWindow::OpenSub(int i) {
  auto& r = FRows[i];
  if (r->TimerId) killTimer(r->TimerId);
  r->TimerId = 0;
  r->TimerState = TXGMenuItemInfo::tsNone;
  if (r->SubWindow && r->SubShown) return;
  r->SubWindow = std::make_unique<TXGMenuPopWindow>(FMenu, r->MenuItem, r.get());
  r->SubWindow->BuildRows();
  r->SubWindow->CopyMenuSettings();
  r->SubWindow->ApplyTransparency();
  const QPoint at = XGPlaceSubMenu(geometry(), r->ItemRect, r->SubWindow->size(), DesktopAt(pos()));
  r->SubWindow->move(at);
  r->SubWindow->AttachToOwner();
  r->SubWindow->show();
  r->SubWindow->raise();
  if (FMenu->ShowShadow) {
    auto& sh = r->SubWindow->Shadow();
    sh.Size = FMenu->ShadowSize;
    sh.xOffset = FMenu->ShadowOffSetX;
    sh.yOffset = FMenu->ShadowOffSetY;
    sh.ShadowColor = FMenu->ShadowColor;
    sh.MaskStyle = FMenu->MaskStyle;
    sh.Darkness = 100;
    sh.CreateShadowWindow(r->SubWindow.get());
  }
  r->SubShown = true;
}

void TXGMenuPopWindow::CloseSub(int i) {
  auto& r = FRows[i];
  if (r->TimerId) killTimer(r->TimerId);
  r->TimerId = 0;
  r->TimerState = TXGMenuItemInfo::tsNone;
  if (r->SubWindow) {
    r->SubWindow->HideWindow();
    r->SubWindow.release()->deleteLater();
  }
  r->SubShown = false;
}

void TXGMenuPopWindow::timerEvent(QTimerEvent* e) {
  for (int i = 0; i < RowCount(); ++i) {
    auto& r = FRows[i];
    if (r->TimerId != e->timerId()) continue;
    if (!isVisible()) {
      killTimer(r->TimerId);
      r->TimerId = 0;
      return;
    }
    if (r->TimerState == TXGMenuItemInfo::tsOpening) {
      killTimer(r->TimerId);
      r->TimerId = 0;
      r->TimerState = TXGMenuItemInfo::tsNone;
      if (r->Selected && r->MenuItem->HasSubItems() && !r->SubWindow) OpenSub(i);
    } else if (r->TimerState == TXGMenuItemInfo::tsClosing) {
      if (!r->Selected) CloseSub(i);
    } else {
      killTimer(r->TimerId);
      r->TimerId = 0;
    }
    return;
  }
  TXGPopUpControl::timerEvent(e);
}

void TXGMenuPopWindow::mouseMoveEvent(QMouseEvent* e) {
  const int i = RowAtY(e->position().toPoint().y());
  FMouseRow = i;
  if (IsSelectable(i) && i != FSelected) SelectRow(i);
}

void TXGMenuPopWindow::leaveEvent(QEvent*) {
  FMouseRow = -1;
  if (FSelected >= 0) {
    auto& r = FRows[FSelected];
    if (!(r->SubWindow && r->SubWindow->isVisible())) {
      r->Selected = false;
      FSelected = -1;
      if (TransparentColor) ApplyTransparency();
      update();
    }
  }
  if (FParentInfo && !FParentInfo->Selected) HideWindow();
}

void TXGMenuPopWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) ClickSelected();
}

void TXGMenuPopWindow::ClickSelected() {
  if (!IsSelectable(FSelected)) return;
  TXGMenuItem* item = FRows[FSelected]->MenuItem;
  if (item->HasSubItems()) {
    OpenSub(FSelected);
    return;
  }
  FMenu->Hide();
  item->Click();
}

bool TXGMenuPopWindow::HandleKey(int AKey) {
  std::vector<bool> sel;
  for (int i = 0; i < RowCount(); ++i) sel.push_back(IsSelectable(i));
  switch (AKey) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
      const int n = XGNextMenuRow(sel, FSelected, AKey == Qt::Key_Down ? 1 : -1);
      if (n >= 0) SelectRow(n);
      return true;
    }
    case Qt::Key_Right:
      if (IsSelectable(FSelected) && FRows[FSelected]->MenuItem->HasSubItems()) {
        OpenSub(FSelected);
        auto* sub = FRows[FSelected]->SubWindow.get();
        std::vector<bool> s2;
        for (int i = 0; i < sub->RowCount(); ++i) s2.push_back(sub->IsSelectable(i));
        sub->SelectRow(XGNextMenuRow(s2, -1, 1));
      }
      return true;
    case Qt::Key_Left:
    case Qt::Key_Escape:
      if (FParentInfo) {
        TXGMenuPopWindow* parent = FParentInfo->Owner;
        for (int i = 0; i < parent->RowCount(); ++i)
          if (parent->Row(i) == FParentInfo) parent->CloseSub(i);
      } else if (AKey == Qt::Key_Escape) {
        FMenu->Hide();
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      ClickSelected();
      return true;
    default:
      return false;
  }
}

void TXGMenuPopWindow::PaintTo(QPainter& p) {
  const int w = width(), h = height();
  const QImage& pic = XGMenuPicture(devicePixelRatioF());
  const qreal ph = 22;
  p.fillRect(rect(), Qt::white);
  // Frame.
  Slice(p, pic, QRectF(0, 0, 4, 8), QRectF(0, 0, 4, 8));
  Slice(p, pic, QRectF(4, 0, 23, 8), QRectF(4, 0, 23, 8));
  Slice(p, pic, QRectF(27, 0, w - 10 - 27, 8), QRectF(27, 0, 9, 8));
  Slice(p, pic, QRectF(w - 10, 0, 10, 8), QRectF(36, 0, 10, 8));
  Slice(p, pic, QRectF(0, 8, 27, h - 10 - 8), QRectF(0, 8, 27, 2));
  Slice(p, pic, QRectF(w - 3, 8, 3, h - 10 - 8), QRectF(43, 6, 3, 3));
  Slice(p, pic, QRectF(0, h - 10, 4, 10), QRectF(0, ph - 10, 4, 10));
  Slice(p, pic, QRectF(4, h - 10, 23, 10), QRectF(4, ph - 10, 23, 10));
  Slice(p, pic, QRectF(27, h - 10, w - 10 - 27, 10), QRectF(27, ph - 10, 9, 10));
  Slice(p, pic, QRectF(w - 10, h - 10, 10, 10), QRectF(36, ph - 10, 10, 10));
  // Rows.
  const QFontMetrics fm(font());
  for (auto& info : FRows) {
    const QRect& rr = info->ItemRect;
    const int right = rr.right() + 1;
    if (OwnerDraw && OnDrawItem) {
      OnDrawItem(p, rr, info.get());
      continue;
    }
    TXGMenuItem* it = info->MenuItem;
    if (info->IsLine) {
      p.setPen(XGColor(0xE4E3D9));
      p.drawLine(28, rr.top() + 1, w - 2, rr.top() + 1);
      continue;
    }
    QColor textColor = palette().color(QPalette::WindowText);
    if (info->Selected && it->Enabled) {
      Slice(p, pic, QRectF(rr.left(), rr.top(), 5, rr.height()), QRectF(46, 0, 5, ph));
      Slice(p, pic, QRectF(6, rr.top(), right - 5 - 6, rr.height()), QRectF(51, 0, 3, ph));
      Slice(p, pic, QRectF(right - 5, rr.top(), 5, rr.height()), QRectF(53, 0, 5, ph));
      textColor = FMenu->SelectFontColor;
    } else {
      if (it->ImageIndex >= 0 && it->ImageIndex < int(FMenu->Images.size())) {
        const QImage& img = FMenu->Images[it->ImageIndex];
        const QSize is = XGPictureSize(img);
        p.drawImage(QPoint(4 + (23 - is.width()) / 2, rr.top() + (rr.height() - is.height()) / 2), img);
      }
    }
    if (it->Checked)
      Slice(p, pic, QRectF(4, rr.top() + (rr.height() - 12) / 2, 14, 12), QRectF(86, 0, 14, 12));
    const QRect tr(QPoint(33, rr.top()), QPoint(right - 1, rr.bottom()));
    const QString text = fm.elidedText(it->Caption, Qt::ElideRight, tr.width(), Qt::TextShowMnemonic);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (!it->Enabled) {
      p.setPen(Qt::white);
      p.drawText(tr.translated(1, 1), flags, text);
      p.setPen(QColor(0xA0, 0xA0, 0xA0));
      p.drawText(tr, flags, text);
    } else {
      p.setPen(textColor);
      p.drawText(tr, flags, text);
    }
    if (it->HasSubItems())
      Slice(p, pic, QRectF(right - 10, rr.top() + (rr.height() - 9) / 2, 5, 9), QRectF(81, 0, 5, 9));
  }
}

QImage TXGMenuPopWindow::Render() {
  const qreal dpr = devicePixelRatioF();
  QImage img(size() * dpr, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  QPainter p(&img);
  p.setFont(font());
  PaintTo(p);
  return img;
}

void TXGMenuPopWindow::paintEvent(QPaintEvent*) {
  const QImage img = Render();
  QPainter p(this);
  p.drawImage(0, 0, img);
}
