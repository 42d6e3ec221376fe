#include "uikit/TVclTitleForm.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "host/TOstrelSkinMgr.h"
#include "uikit/XGCompositor.h"
#include "uikit/XGFonts.h"

TVclTitleForm::TVclTitleForm(QWidget* parent) : TVclBaseForm(parent) {
  FTitleColor = XGColor(0xE8A900);
  SetBorderColor(XGColor(0xD1D1D1));
  FTitleFont = XGUiFont(12);
  FHost->SetFixColor(FTitleColor);
  FHost->SetLineColor(FTitleColor);
  FHost->SetFixHeight(28);
  FHost->OnCustomDraw = [this](QWidget*, QPainter& p) { HostCustomDraw(p); };
  FTitleCtl = new TXGTitleControl(FHost);
  FTitleCtl->SetColor(FTitleColor);
  FTitleCtl->SetButtonBKColor(XGColor(0xE6B840));
  FTitleCtl->SetButtonEvent([this] { DoMinimize(); },
                            [this] {
                              if (!isMaximized()) {
                                if (QScreen* s = screen()) setMaximumSize(s->availableGeometry().size());
                              }
                              DoMaximizeToggle();
                            },
                            [this] { close(); }, {});
  FShadowTimer.setInterval(50);
  QObject::connect(&FShadowTimer, &QTimer::timeout, this, [this] {
    if (FFormShadow) FFormShadow->ResetShadow();
  });
  LoadTitleIcons();
  LoadLogo();
}

TVclTitleForm::~TVclTitleForm() {
  DestroyShadow();
}

void TVclTitleForm::ApplyFormStyle() {
  // Buttons follow the form's answer: close always, then minimise, maximise and report by bit.
  const int b = GetWindowButtons();
  TSysButtonTypes t = sbClose;
  if (b & 2) t |= sbMin;
  if (b & 4) t |= sbMax;
  if (b & 8) t |= sbReport;
  FTitleCtl->SetButtonTypes(t);
  FHost->SetFixHeight(FIsShowCaption ? GetCaptionHeight() : 0);
  if (GetIsReDrawShadow()) FShadowTimer.start();
  CreateShadow();
  LayoutTitleControl();
}

void TVclTitleForm::LoadTitleIcons() {
  const QString path = TOstrelSkinMgr::Instance().FormWhitePath();
  FTitleCtl->SetIconPath(path);
  FTitleCtl->SetHotPath(path);
}

void TVclTitleForm::LoadLogo() {
  const QString f = TOstrelSkinMgr::Instance().FormIconFile();
  FLogoPic = QFileInfo::exists(f) ? XGLoadPicture(f) : QImage();
}

void TVclTitleForm::SetIsNeedShadow(bool b) {
  FIsNeedShadow = b;
  if (!b) DestroyShadow();
}

void TVclTitleForm::SetTitleColor(const QColor& c) {
  FTitleColor = c;
  FHost->SetFixColor(c);
  FHost->SetLineColor(c);
  FTitleCtl->SetColor(c);
}

void TVclTitleForm::SetIsShowCaption(bool b) {
  FIsShowCaption = b;
  FHost->SetFixHeight(b ? GetCaptionHeight() : 0);
  FTitleCtl->setVisible(b);
}

void TVclTitleForm::CreateShadow() {
  if (!FIsNeedShadow || FFormShadow) return;
  // Without a compositor a translucent window would be drawn opaque black: no shadow then.
  if (!XGIsCompositing()) return;
  FFormShadow = std::make_unique<TFormShadow>(this);
  FFormShadow->SetAllowResize(IsResizable());
  FFormShadow->SetAllowSyncSize(IsShadowSyncSize());
  FFormShadow->SetActive(true);
}

void TVclTitleForm::DestroyShadow() {
  FShadowTimer.stop();
  FFormShadow.reset();
}

void TVclTitleForm::DoInitFormFinish() {
  TVclBaseForm::DoInitFormFinish();
  if (FFormShadow) {
    FFormShadow->SetIsInitFinish(true);
    FFormShadow->ResetShadow();
  }
  LayoutTitleControl();
}

void TVclTitleForm::LayoutTitleControl() {
  const int h = GetCaptionHeight() < 25 ? GetCaptionHeight() : 25;
  FTitleCtl->setGeometry(width() - FTitleCtl->GetAutoWidthSize() - 1, IsTitleOffset() ? 1 : 0,
                         FTitleCtl->GetAutoWidthSize(), h);
  FTitleCtl->raise();
}

QRect TVclTitleForm::CaptionTextRect() const {
  const int left = FIsShowFormIcon ? 22 : 4;
  return QRect(left, 0, FHost->width() - left, FHost->FixHeight() + 1);
}

void TVclTitleForm::HostCustomDraw(QPainter& p) {
  if (!FIsDrawCaption || FHost->FixHeight() <= 0) return;
  const int strip = FHost->FixHeight();
  if (FIsShowFormIcon && !FLogoPic.isNull()) p.drawImage(QRect(4, (strip - 16) / 2, 16, 16), FLogoPic);
  const QRect tr = CaptionTextRect();
  p.setFont(FTitleFont);
  p.setPen(FTitleFontColor);
  const int th = QFontMetrics(FTitleFont).height();
  const QRect line(tr.left(), (strip - th) / 2, tr.width(), th);
  if (FIsCaptionCenter)
    p.drawText(QRect(0, line.top(), FHost->width(), th),
               Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, windowTitle());
  else
    p.drawText(line.translated(FCaptionOffSet, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               windowTitle());
}

bool TVclTitleForm::eventFilter(QObject* watched, QEvent* e) {
  if (TVclBaseForm::eventFilter(watched, e)) return true;
  if (watched == FHost) {
    if (e->type() == QEvent::MouseButtonPress) {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      if (me->button() == Qt::LeftButton && p.y() < FHost->FixHeight() && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
      }
    } else if (e->type() == QEvent::MouseButtonDblClick) {
      auto* me = static_cast<QMouseEvent*>(e);
      if (me->position().y() < FHost->FixHeight() && IsResizable()) {
        DoMaximizeToggle();
        return true;
      }
    }
  }
  return false;
}

void TVclTitleForm::resizeEvent(QResizeEvent* e) {
  TVclBaseForm::resizeEvent(e);
  LayoutTitleControl();
}

void TVclTitleForm::changeEvent(QEvent* e) {
  TVclBaseForm::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) {
    FTitleCtl->UpdateIcons();
    if (FFormShadow) FFormShadow->ResetShadow();
    LayoutTitleControl();
  }
}

bool TVclTitleForm::StartEdgeResize(TXGFormHit AHit, const QPoint& AGlobal) {
  // A form that does not keep its size in step with the shadow is not redrawn at every step of the
  // drag: the shadow shows the outline and the form takes the size at the end.
  if (FFormShadow && !IsShadowSyncSize() && FFormShadow->isVisible())
    return FFormShadow->BeginResize(AHit, AGlobal);
  return TVclBaseForm::StartEdgeResize(AHit, AGlobal);
}

void TVclTitleForm::closeEvent(QCloseEvent* e) {
  TVclBaseForm::closeEvent(e);
  if (e->isAccepted()) DestroyShadow();
}
