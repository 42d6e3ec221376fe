#include "canvas/view/TPaintBox32Ex.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGesture>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <map>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TRubberbandLayerEx.h"
#include "canvas/TSheetItemMenu.h"
#include "canvas/ViewCursors.h"
#include "canvas/view/TViewTextEditor.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DTextItem.h"
#include "host/TOstrelSkinMgr.h"
#include "sheets/TSketraLayer.h"
#include "uikit/THintControl.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGScrollBar.h"
#include "uikit/XGCursorFile.h"
#include "uikit/XGFonts.h"
#include "uikit/XGShape.h"

namespace {
TMouseButton ButtonOf(Qt::MouseButton AButton) {
  switch (AButton) {
    case Qt::RightButton:
      return TMouseButton::mbRight;
    case Qt::MiddleButton:
      return TMouseButton::mbMiddle;
    default:
      return TMouseButton::mbLeft;
  }
}

bool IsArrowKey(int AKey) {
  return AKey == Qt::Key_Left || AKey == Qt::Key_Up || AKey == Qt::Key_Right || AKey == Qt::Key_Down;
}
}  // namespace

TPaintBox32Ex::TPaintBox32Ex(QWidget* parent)
    : QWidget(parent),
      FVertScrollBar(new TXGScrollBar(this)),
      FHorzScrollBar(new TXGScrollBar(this)),
      FEditor(new TViewTextEditor(this)),
      FItemMenu(std::make_unique<TXGPopupMenu>(this)),
      FHint(std::make_unique<THintControl>()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setAcceptDrops(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  FVertScrollBar->SetStyle(XGVert);
  FHorzScrollBar->SetStyle(XGHorz);
  for (TXGScrollBar* bar : {FVertScrollBar, FHorzScrollBar}) {
    bar->hide();
    bar->SetListControl(this);
  }
  // The view's own text face.
  setFont(XGSongFont(12));
  // Touch swipes: to the left hides the current sheet, to the right asks for a new one.
  grabGesture(Qt::SwipeGesture);
  // Esc ends typing into a note; the note keeps its text and the drawing takes the keys again.
  FEditor->OnEscape = [this] {
    if (FPanel != nullptr) FPanel->CloseTextEditor();
    setFocus(Qt::OtherFocusReason);
  };
}

int TPaintBox32Ex::SwipeGestureId(qreal ASwipeAngle) {
  // Qt measures the angle counter-clockwise from the right; a horizontal swipe lies within 45 degrees.
  const qreal a = std::fmod(std::fmod(ASwipeAngle, 360.0) + 360.0, 360.0);
  if (a > 135.0 && a < 225.0) return 1;
  if (a < 45.0 || a > 315.0) return 2;
  return 0;
}

bool TPaintBox32Ex::event(QEvent* e) {
  if (e->type() == QEvent::Gesture) {
    auto* g = static_cast<QGestureEvent*>(e);
    if (auto* swipe = static_cast<QSwipeGesture*>(g->gesture(Qt::SwipeGesture))) {
      g->accept(swipe);
      if (swipe->state() == Qt::GestureFinished && FPanel != nullptr) {
        if (const int id = SwipeGestureId(swipe->swipeAngle()); id != 0) FPanel->DoGesture(id);
      }
      return true;
    }
  }
  return QWidget::event(e);
}

TPaintBox32Ex::~TPaintBox32Ex() {
  FItemMenu->Hide();
  if (FPanel != nullptr) {
    // Items keep pointing at the editor box until the panel frees them: the box stays alive (hidden,
    // without a parent) and goes with the panel.
    T2DDrawPanel* panel = FPanel;
    TViewTextEditor* editor = FEditor;
    Detach();
    editor->hide();
    editor->setParent(nullptr);
    panel->OnDestroy = [editor] { delete editor; };
  }
  if (FHorzBarParent != nullptr) {
    // The bar lives in another control: it must not outlive the view it scrolls.
    FHorzBarParent->removeEventFilter(this);
    delete FHorzScrollBar;
    FHorzScrollBar = nullptr;
  }
  FVertScrollBar->SetListControl(nullptr);
  if (FHorzScrollBar != nullptr) FHorzScrollBar->SetListControl(nullptr);
}

void TPaintBox32Ex::Detach() {
  if (FPanel == nullptr) return;
  T2DDrawPanel* panel = FPanel;
  FPanel = nullptr;
  // Whatever is being typed goes into its note before the box leaves the panel.
  if (FEditor->OwnerItem() != nullptr) panel->ClearSelection();
  if (panel->Editor() == FEditor) panel->SetEditor(nullptr);
  panel->OnRepaint = nullptr;
  panel->OnCursorChange = nullptr;
  panel->OnHint = nullptr;
  panel->OnScrollBarsChange = nullptr;
  panel->OnShowItemMenu = nullptr;
  panel->OnChoosePicture = nullptr;
  panel->OnDestroy = nullptr;
  FHint->HideHint();
}

void TPaintBox32Ex::SetDrawPanel(T2DDrawPanel* APanel) {
  if (APanel == FPanel) return;
  if (FPanel != nullptr) {
    // Notes of the old panel must not keep this box.
    T2DDrawPanel* old = FPanel;
    Detach();
    for (TSketraLayer* sheet : old->PaperLayerList())
      for (T2DDrawObjectItem* item : sheet->DrawObjectList())
        if (auto* text = dynamic_cast<T2DTextItem*>(item)) text->SetEditor(nullptr);
  }
  FPanel = APanel;
  if (FPanel == nullptr) {
    FVertScrollBar->hide();
    FHorzScrollBar->hide();
    unsetCursor();
    update();
    return;
  }
  FPanel->SetEditor(FEditor);
  FPanel->OnRepaint = [this] { ScheduleViewUpdate(); };
  FPanel->OnCursorChange = [this](int ACursor) { setCursor(CursorFor(ACursor)); };
  FPanel->OnHint = [this](const QString& AText) { ShowHintText(AText); };
  FPanel->OnScrollBarsChange = [this] { UpdateScrollBars(); };
  FPanel->OnShowItemMenu = [this](TSheetItemMenu* AMenu, int X, int Y) { ShowItemMenu(AMenu, X, Y); };
  FPanel->OnChoosePicture = [this] { return ChoosePicture(); };
  FPanel->OnDestroy = [this] {
    FPanel = nullptr;
    FItemMenu->Hide();
    FHint->HideHint();
    FVertScrollBar->hide();
    FHorzScrollBar->hide();
    update();
  };
  setCursor(CursorFor(FPanel->Cursor()));
  if (FPanel->ViewWidth() != width() || FPanel->ViewHeight() != height())
    FPanel->ViewResized(width(), height());
  else
    FPanel->SyncScrollBars();
  update();
}

// ---- cursors and hint ----------------------------------------------------------------------------

QCursor TPaintBox32Ex::CursorFor(int ACursor) {
  switch (ACursor) {
    case crNone:
      return QCursor(Qt::BlankCursor);
    case crSizeNESW:
      return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS:
      return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE:
      return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE:
      return QCursor(Qt::SizeHorCursor);
    case crDrag:
      return QCursor(Qt::DragMoveCursor);
    default:
      break;
  }
  // The editor's own cursors, numbered as the editor window loads them from the skin.
  static const std::map<int, QString> kFiles{
      {1, QStringLiteral("吸管.cur")},   {2, QStringLiteral("画笔.cur")},     {3, QStringLiteral("抓手.cur")},
      {4, QStringLiteral("拳头.cur")},   {5, QStringLiteral("精确选择.cur")}, {6, QStringLiteral("移动.cur")},
      {7, QStringLiteral("文字框.cur")},
  };
  const auto file = kFiles.find(ACursor);
  if (file == kFiles.end()) return QCursor(Qt::ArrowCursor);
  // Read once per run; a missing file gives the arrow.
  static std::map<int, QCursor> cache;
  auto it = cache.find(ACursor);
  if (it == cache.end())
    it = cache.emplace(ACursor, XGLoadCursor(TOstrelSkinMgr::Instance().CursorPath() + file->second)).first;
  return it->second;
}

void TPaintBox32Ex::ShowHintText(const QString& AText) {
  if (AText.isEmpty()) {
    FHint->HideHint();
    return;
  }
  FHint->ShowHint(AText, QCursor::pos() + QPoint(12, 20), 5000, std::max(120, width() / 2));
}

// ---- scroll bars ---------------------------------------------------------------------------------

void TPaintBox32Ex::GetScrollRange(int& ATotal, int& AStep, TXGScrollBarStyle AStyle) {
  if (FPanel == nullptr) return;
  const TViewScrollBar bar = AStyle == XGVert ? FPanel->VertScrollBar() : FPanel->HorzScrollBar();
  ATotal = bar.Range;
  AStep = bar.Step;
}

void TPaintBox32Ex::SetScrollPercent(QObject* ASender, double APercent) {
  if (FPanel == nullptr) return;
  FPanel->SetScrollPercent(ASender == FVertScrollBar, APercent);
}

void TPaintBox32Ex::LayoutScrollBars() {
  const bool v = !FVertScrollBar->isHidden();
  const bool h = !FHorzScrollBar->isHidden() && FHorzBarParent == nullptr;
  const int w = width(), ht = height();
  FVertScrollBar->setGeometry(w - ScrollBarSize, 0, ScrollBarSize, ht - (h ? ScrollBarSize : 0));
  if (FHorzBarParent != nullptr)
    FHorzScrollBar->setGeometry(0, FHorzBarParent->height() - ScrollBarSize, FHorzBarParent->width(),
                                ScrollBarSize);
  else
    FHorzScrollBar->setGeometry(0, ht - ScrollBarSize, w - (v ? ScrollBarSize : 0), ScrollBarSize);
}

void TPaintBox32Ex::SetHorzScrollBarParent(QWidget* AParent) {
  if (AParent == this) AParent = nullptr;
  if (AParent == FHorzBarParent) return;
  if (FHorzBarParent != nullptr) FHorzBarParent->removeEventFilter(this);
  FHorzBarParent = AParent;
  const bool shown = !FHorzScrollBar->isHidden();
  FHorzScrollBar->setParent(AParent != nullptr ? AParent : this);
  FHorzScrollBar->SetColor(AParent != nullptr ? XGColor(15986666) : QColor(Qt::white));
  if (AParent != nullptr) {
    AParent->installEventFilter(this);
    // The panel may go first: the bar then comes home rather than die with it.
    QObject::connect(AParent, &QObject::destroyed, this,
                     [this, bar = QPointer<TXGScrollBar>(FHorzScrollBar)](QObject* gone) {
                       if (gone != FHorzBarParent) return;
                       FHorzBarParent = nullptr;
                       if (bar != nullptr) {
                         FHorzScrollBar->setParent(this);
                       } else {
                         // Gone with its panel's children: the view makes itself a new one.
                         FHorzScrollBar = new TXGScrollBar(this);
                         FHorzScrollBar->SetStyle(XGHorz);
                         FHorzScrollBar->SetListControl(this);
                       }
                       FHorzScrollBar->hide();
                       UpdateScrollBars();
                       LayoutScrollBars();
                     });
  }
  FHorzScrollBar->setVisible(shown);
  LayoutScrollBars();
  FHorzScrollBar->Update();
}

bool TPaintBox32Ex::eventFilter(QObject* watched, QEvent* e) {
  if (watched == FHorzBarParent && e->type() == QEvent::Resize) {
    LayoutScrollBars();
    FHorzScrollBar->Update();
  }
  return QWidget::eventFilter(watched, e);
}

void TPaintBox32Ex::UpdateScrollBars() {
  if (FPanel == nullptr) return;
  const TViewScrollBar v = FPanel->VertScrollBar();
  const TViewScrollBar h = FPanel->HorzScrollBar();
  FVertScrollBar->setVisible(v.Visible);
  FHorzScrollBar->setVisible(h.Visible);
  LayoutScrollBars();
  // A bar being dragged already shows where the user holds it.
  if (v.Visible && !FVertScrollBar->IsMouseDown()) FVertScrollBar->SetPercent(v.Percent);
  if (h.Visible && !FHorzScrollBar->IsMouseDown()) FHorzScrollBar->SetPercent(h.Percent);
  if (v.Visible) FVertScrollBar->raise();
  if (h.Visible) FHorzScrollBar->raise();
}

// ---- painting and size ---------------------------------------------------------------------------

void TPaintBox32Ex::ScheduleViewUpdate() {
  // Many changes in one turn of the event loop are painted together, once.
  if (FUpdatePending) return;
  FUpdatePending = true;
  QMetaObject::invokeMethod(
      this, [this] { UpdateChangedArea(); }, Qt::QueuedConnection);
}

void TPaintBox32Ex::UpdateChangedArea() {
  FUpdatePending = false;
  if (FPanel == nullptr || FPanel->ViewWidth() <= 0 || FPanel->ViewHeight() <= 0 || !isVisible()) {
    update();
    return;
  }
  // The panel brings the buffer up to date and says what it changed: only that is repainted.
  FPanel->PaintView(FBuffer);
  const QRegion changed = FPanel->PaintedRegion();
  if (!changed.isEmpty()) update(changed);
}

void TPaintBox32Ex::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  if (FPanel == nullptr || FPanel->ViewWidth() <= 0 || FPanel->ViewHeight() <= 0) {
    p.fillRect(e->rect(), Qt::white);
    return;
  }
  FPanel->PaintView(FBuffer);
  // A change not yet asked for (the paint came first) is repainted too.
  const QRegion more = FPanel->PaintedRegion() - e->region();
  if (!more.isEmpty()) update(more);
  if (FBuffer.Width() < width() || FBuffer.Height() < height()) p.fillRect(e->rect(), Qt::white);
  for (const QRect& r : e->region()) p.drawImage(r.topLeft(), FBuffer.Image(), r);
  // Until the project's picture arrives the view shows the skin's loading picture in its middle.
  if (FPanel->Picture().Empty()) {
    static const QImage loading(TOstrelSkinMgr::Instance().EditorImgPath() + QStringLiteral("loading.png"));
    if (!loading.isNull())
      p.drawImage(QPoint((width() - loading.width()) / 2, (height() - loading.height()) / 2), loading);
  }
  // The square where the two bars meet belongs to neither.
  if (!FVertScrollBar->isHidden() && !FHorzScrollBar->isHidden() && FHorzBarParent == nullptr)
    p.fillRect(width() - ScrollBarSize, height() - ScrollBarSize, ScrollBarSize, ScrollBarSize, Qt::white);
}

void TPaintBox32Ex::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (FPanel != nullptr) FPanel->ViewResized(width(), height());
  LayoutScrollBars();
  FVertScrollBar->Update();
  FHorzScrollBar->Update();
}

// ---- mouse -------------------------------------------------------------------------------------

TShiftState TPaintBox32Ex::ShiftStateOf(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AModifiers) {
  TShiftState s = 0;
  if (AModifiers & Qt::ShiftModifier) s |= ssShift;
  if (AModifiers & Qt::AltModifier) s |= ssAlt;
  if (AModifiers & Qt::ControlModifier) s |= ssCtrl;
  if (AButtons & Qt::LeftButton) s |= ssLeft;
  if (AButtons & Qt::RightButton) s |= ssRight;
  if (AButtons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

void TPaintBox32Ex::mousePressEvent(QMouseEvent* e) {
  if (FPanel == nullptr) return;
  const QPoint pt = e->position().toPoint();
  FPanel->MouseDown(ButtonOf(e->button()), ShiftStateOf(e->buttons(), e->modifiers()), pt.x(), pt.y());
}

void TPaintBox32Ex::mouseMoveEvent(QMouseEvent* e) {
  if (FPanel == nullptr) return;
  const QPoint pt = e->position().toPoint();
  FPanel->MouseMove(ShiftStateOf(e->buttons(), e->modifiers()), pt.x(), pt.y());
}

void TPaintBox32Ex::mouseReleaseEvent(QMouseEvent* e) {
  if (FPanel == nullptr) return;
  const QPoint pt = e->position().toPoint();
  FPanel->MouseUp(ButtonOf(e->button()), ShiftStateOf(e->buttons(), e->modifiers()), pt.x(), pt.y());
}

void TPaintBox32Ex::mouseDoubleClickEvent(QMouseEvent* e) {
  if (FPanel == nullptr) return;
  const QPoint pt = e->position().toPoint();
  // The second press of a double click: the layers hear the double click first, then the press
  // itself arrives marked as doubled.
  if (e->button() == Qt::LeftButton &&
      (FPanel->LayerMouseEvents() || FPanel->Layers().MouseListener() != nullptr))
    FPanel->Layers().DblClick(pt.x(), pt.y());
  if (FPanel == nullptr) return;
  FPanel->MouseDown(ButtonOf(e->button()), ShiftStateOf(e->buttons(), e->modifiers()) | ssDouble, pt.x(),
                    pt.y());
}

void TPaintBox32Ex::wheelEvent(QWheelEvent* e) {
  if (FPanel == nullptr) return;
  if (!e->angleDelta().isNull() || !e->pixelDelta().isNull())
    FPanel->WheelAt(e->angleDelta(), e->pixelDelta(), e->modifiers(), e->position());
  e->accept();
}

void TPaintBox32Ex::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  if (FPanel != nullptr) FPanel->ViewMouseEnter();
}

void TPaintBox32Ex::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  if (FPanel != nullptr) FPanel->ViewMouseLeave();
  FHint->HideHint();
}

// ---- dropped files ------------------------------------------------------------------------------

namespace {
QStringList LocalFiles(const QMimeData* AData) {
  QStringList files;
  if (AData == nullptr || !AData->hasUrls()) return files;
  for (const QUrl& url : AData->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}
}  // namespace

void TPaintBox32Ex::dragEnterEvent(QDragEnterEvent* e) {
  if (FPanel != nullptr && !LocalFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TPaintBox32Ex::dragMoveEvent(QDragMoveEvent* e) {
  if (FPanel != nullptr && !LocalFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TPaintBox32Ex::dropEvent(QDropEvent* e) {
  const QStringList files = LocalFiles(e->mimeData());
  if (FPanel == nullptr || files.isEmpty()) return;
  e->acceptProposedAction();
  FDropedFile = files.last();
  FPanel->DropFiles(files, e->position().toPoint());
  if (OnDropFile) OnDropFile(files);
}

// ---- keys --------------------------------------------------------------------------------------

void TPaintBox32Ex::keyPressEvent(QKeyEvent* e) {
  if (FPanel == nullptr) return QWidget::keyPressEvent(e);
  if (e->key() == Qt::Key_Space) {
    if (!e->isAutoRepeat()) FPanel->SetVKSPACEDown(true);
    e->accept();
    return;
  }
  const TRubberbandLayerEx* frame = FPanel->RBLayer();
  if (IsArrowKey(e->key()) && frame != nullptr && frame->Visible() && frame->ChildLayer() != nullptr) {
    // Shift sizes the framed item, otherwise it moves, one picture pixel a key.
    if (e->modifiers() & Qt::ShiftModifier)
      FPanel->SetDrawObjectSize(e->key());
    else
      FPanel->SetDrawObjectLocation(e->key());
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TPaintBox32Ex::keyReleaseEvent(QKeyEvent* e) {
  if (FPanel != nullptr && e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    FPanel->SetVKSPACEDown(false);
    e->accept();
    return;
  }
  QWidget::keyReleaseEvent(e);
}

void TPaintBox32Ex::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  // A space released while another window had the keys would leave the view dragging for good;
  // the editor box taking the focus is not such a case.
  if (FPanel != nullptr && FPanel->VKSPACEDown() && QApplication::focusWidget() != FEditor)
    FPanel->SetVKSPACEDown(false);
}

// ---- menus and dialogs ----------------------------------------------------------------------------

void TPaintBox32Ex::ShowItemMenu(TSheetItemMenu* AMenu, int X, int Y) {
  if (AMenu == nullptr || AMenu->Count() == 0) return;
  FItemMenu->Hide();
  TXGMenuItem& items = FItemMenu->Items();
  items.Clear();
  TSketraLayer* sheet = AMenu->Sheet();
  for (int i = 0; i < AMenu->Count(); ++i) {
    if (!AMenu->Shown(i)) continue;
    items.Add(AMenu->Caption(i), [this, AMenu, sheet, i](TXGMenuItem*) {
      // The menu belongs to its sheet: a sheet (or panel) gone while the menu was open took it along.
      if (FPanel == nullptr) return;
      if (FPanel->PaperLayerList().IndexOf(sheet) < 0) return;
      AMenu->Execute(i);
    });
  }
  const QPoint screen = mapToGlobal(QPoint(X, Y));
  FItemMenu->Popup(screen.x(), screen.y());
}

QString TPaintBox32Ex::ChoosePicture() {
  return QFileDialog::getOpenFileName(this, QString(), QString(),
                                      QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.png *.gif)"));
}
