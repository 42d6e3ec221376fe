#include "uikit/TXGListBox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "uikit/TXGScrollBar.h"
#include "uikit/XGFonts.h"

TXGListBox::TXGListBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setFont(XGUiFont());
}

TXGListBox::~TXGListBox() {
  if (FVertScrollBar && FVertScrollBar->ListControl() == this) FVertScrollBar->SetListControl(nullptr);
}

void TXGListBox::SetVertScrollBar(TXGScrollBar* ABar) {
  FVertScrollBar = ABar;
  if (ABar) {
    ABar->SetListControl(this);
    UpdateScrollBar();
  }
}

void TXGListBox::SetDataCount(int n) {
  n = std::max(n, 0);
  if (n == FDataCount) return;
  const double percent = FVertScrollBar ? FVertScrollBar->Percent() : 0;
  FDataCount = n;
  if (FSelected >= n) FSelected = -1;
  if (FMouseIndex >= n) FMouseIndex = -1;
  SetOffsetY(FOffsetY);
  if (n > 0 && FVertScrollBar) {
    FVertScrollBar->SetPercent(percent);
    FVertScrollBar->Update();
    NotifyScrollPos(FVertScrollBar->Percent());
  }
  UpdateScrollBar();
  update();
}

void TXGListBox::SetItemHeight(int h) {
  if (h <= 0 || h == FItemHeight) return;
  FItemHeight = h;
  SetOffsetY(FOffsetY);
  UpdateScrollBar();
  update();
}

int TXGListBox::MaxOffsetY() const {
  return std::max(0, TotalHeight() - height());
}

void TXGListBox::SetOffsetY(int y) {
  y = std::clamp(y, 0, MaxOffsetY());
  if (y == FOffsetY) return;
  FOffsetY = y;
  update();
}

void TXGListBox::SelectRow(int i) {
  if (FSelected == i) return;
  FSelected = i;
  update();
  if (OnSelectionChange) OnSelectionChange(this);
}

void TXGListBox::SetItemIndex(int i) {
  if (i < 0 || i >= FDataCount) {
    SelectRow(-1);
    return;
  }
  SetOffsetY(i * FItemHeight);
  SelectRow(i);
  if (FVertScrollBar && FVertScrollBar->isVisible()) {
    const int range = TotalHeight() - height();
    if (range > 0) FVertScrollBar->SetPercent(std::abs(FOffsetY) * 100.0 / range);
    FVertScrollBar->Update();
  }
}

void TXGListBox::SetTempHotIndex(int i) {
  FTempHotIndex = i;
  update();
}

int TXGListBox::RowAt(const QPoint& p) const {
  if (!rect().contains(p) || FItemHeight <= 0) return -1;
  const int i = (p.y() + FOffsetY) / FItemHeight;
  return i < FDataCount ? i : -1;
}

QRect TXGListBox::RowRect(int i) const {
  return QRect(0, i * FItemHeight - FOffsetY, width(), FItemHeight);
}

void TXGListBox::NotifyScrollPos(double APercent) {
  const int range = TotalHeight() - height();
  const int target = static_cast<int>(std::lround(APercent * range / 100.0));
  // Rows are of equal height, so the sum of row heights reaches the target unless it lies past them.
  if (target < 0 || target > TotalHeight()) return;
  SetOffsetY(target);
}

void TXGListBox::SetScrollPercent(QObject*, double APercent) {
  NotifyScrollPos(APercent);
}

void TXGListBox::GetScrollRange(int& ATotal, int& AStep, TXGScrollBarStyle) {
  ATotal = std::max(height(), TotalHeight());
  AStep = 4;
  if (FVertScrollBar) FVertScrollBar->setVisible(height() < ATotal);
}

void TXGListBox::UpdateScrollBar() {
  if (!FVertScrollBar) return;
  FVertScrollBar->raise();
  if (FVertScrollBar->parentWidget() == parentWidget())
    FVertScrollBar->setGeometry(FVertScrollBar->x(), y(), FVertScrollBar->width(), height());
  FVertScrollBar->Update();
  int total = 0, step = 0;
  GetScrollRange(total, step, XGVert);
}

void TXGListBox::resizeEvent(QResizeEvent*) {
  SetOffsetY(FOffsetY);
  UpdateScrollBar();
}

void TXGListBox::ShowMyHint(const QString& AHint, const QPoint& APos) {
  FHint.ShowHint(AHint, APos, 5000, width());
}

void TXGListBox::CloseHint() {
  FHint.HideHint();
}

void TXGListBox::wheelEvent(QWheelEvent* e) {
  if (FVertScrollBar) {
    if (FVertScrollBar->isVisible()) FVertScrollBar->setFocus();
    FVertScrollBar->WheelBy(e->angleDelta().y());
  } else {
    SetOffsetY(FOffsetY - e->angleDelta().y() / 120 * 3 * FItemHeight);
  }
  e->accept();
}

void TXGListBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton && !RightClickSelect) return;
  if (!AllowMouseSelelect) return;
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton && !RightClickSelect) return;
  const int i = RowAt(e->position().toPoint());
  if (i >= 0)
    SelectRow(i);
  else if (IsMouseClearSelection)
    SelectRow(-1);
}

void TXGListBox::mouseMoveEvent(QMouseEvent* e) {
  const int i = RowAt(e->position().toPoint());
  if (i != FMouseIndex) {
    FMouseIndex = i;
    update();
    if (OnMouseIndexChange) OnMouseIndexChange(this);
  }
  if (i < 0) CloseHint();
}

void TXGListBox::enterEvent(QEnterEvent*) {
  FIsMouseEnter = true;
}

void TXGListBox::leaveEvent(QEvent*) {
  FIsMouseEnter = false;
  if (FMouseIndex != -1) {
    FMouseIndex = -1;
    update();
    if (OnMouseIndexChange) OnMouseIndexChange(this);
  }
  CloseHint();
}

void TXGListBox::keyPressEvent(QKeyEvent* e) {
  int i = FSelected;
  switch (e->key()) {
    case Qt::Key_Up:
      i = std::max(0, i - 1);
      break;
    case Qt::Key_Down:
      i = std::min(FDataCount - 1, i + 1);
      break;
    default:
      QWidget::keyPressEvent(e);
      return;
  }
  if (i < 0 || i >= FDataCount) return;
  SelectRow(i);
  // Keep the row in view.
  const QRect r = RowRect(i);
  if (r.top() < 0) SetOffsetY(i * FItemHeight);
  if (r.bottom() >= height()) SetOffsetY((i + 1) * FItemHeight - height());
  if (FVertScrollBar && MaxOffsetY() > 0) FVertScrollBar->SetPercent(FOffsetY * 100.0 / MaxOffsetY());
}

void TXGListBox::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.fillRect(e->rect(), Color);
  if (FItemHeight <= 0 || FDataCount == 0) return;
  const int first = std::max(0, (FOffsetY + e->rect().top()) / FItemHeight);
  const int last = std::min(FDataCount - 1, (FOffsetY + e->rect().bottom()) / FItemHeight);
  for (int i = first; i <= last; ++i) PaintRow(p, i, RowRect(i));
}

void TXGListBox::PaintRow(QPainter& p, int i, const QRect& r) {
  QColor bg = Color;
  if (IsInterlacedColor) bg = (i % 2) ? OddColor : EvenColor;
  p.fillRect(r, bg);
  const bool hot = (i == FMouseIndex) || (FTempHotIndex >= 0 && i == FTempHotIndex);
  const bool sel = (i == FSelected);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, Radius > 0);
  const QRectF cell = QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 2);
  if (hot) {
    p.setPen(HotFrameColor);
    p.setBrush(MouseColor);
    p.drawRoundedRect(cell, Radius, Radius);
  }
  if (sel) {
    p.setPen(SelectFrameColor);
    p.setBrush(SelectColor);
    p.drawRoundedRect(cell, Radius, Radius);
  }
  p.restore();
  if (OnBeginDrawNode) OnBeginDrawNode(this, p, i, r);
  if (OnGetIconImage) {
    QImage pic;
    TIconFlashType flash = FT_Default;
    OnGetIconImage(this, i, IconImageType, pic, flash);
    QRect ir(r.left() + LeftOffset, r.top() + TopOffset, NormalIconSize, NormalIconSize);
    if (flash == FT_Top) ir.translate(1, -1);
    if (!pic.isNull()) {
      p.save();
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      if (IconRadius != 0) {
        QPainterPath clip;
        clip.addRoundedRect(ir, IconRadius, IconRadius);
        p.setClipPath(clip);
      }
      p.drawImage(ir, pic);
      p.restore();
    }
    if (IsShowStateIcon) {
      QImage st;
      TIconFlashType f2 = FT_Default;
      OnGetIconImage(this, i, IT_State, st, f2);
      const int off = NormalIconSize - StateIconSize + 1;
      if (!st.isNull()) p.drawImage(QRect(ir.left() + off, ir.top() + off, StateIconSize, StateIconSize), st);
    }
  }
  if (OnGetTextString) {
    int count = 1;
    QString text;
    QColor color = palette().color(QPalette::WindowText);
    OnGetTextString(this, i, count, 0, text, color);
    const int left = r.left() + LeftOffset + NormalIconSize + 8;
    const QRect tr(QPoint(left, r.top()), QPoint(r.right() - 4, r.bottom()));
    const QFontMetrics fm(font());
    int x = tr.left();
    for (int line = 0; line < count; ++line) {
      if (line > 0) OnGetTextString(this, i, count, line, text, color);
      p.setPen(color);
      QRect lr = tr;
      if (TextDirection == td_Hor) {
        lr.setLeft(x);
        x += fm.horizontalAdvance(text) + 8;
      } else if (count > 0) {
        const int band = tr.height() / count;
        lr = QRect(tr.left(), tr.top() + line * band, tr.width(), band);
        if (line == 0) lr.translate(0, 2);
        if (line == 1) lr.translate(0, -2);
      }
      p.drawText(lr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 fm.elidedText(text, Qt::ElideNone, lr.width()));
    }
  }
  if (OnDrawNode) OnDrawNode(this, p, i, r);
}
