#include "uikit/TXGEdit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

TXGEdit::TXGEdit(QWidget* parent) : TXGBaseCustomControl(parent) {
  FEdit = new QLineEdit(this);
  FEdit->setFrame(false);
  FEdit->resize(120, 22);
  FEdit->setFont(font());
  FEdit->setAttribute(Qt::WA_InputMethodEnabled);
  QPalette pal = FEdit->palette();
  pal.setColor(QPalette::Base, FColor);
  FEdit->setPalette(pal);
  setFocusProxy(FEdit);
  FEdit->installEventFilter(this);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::IBeamCursor);
  QObject::connect(FEdit, &QLineEdit::textChanged, this, [this] {
    if (OnChange) OnChange(this);
  });
  resize(120, 24);
  AdjustLayout();
}

QString TXGEdit::Text() const {
  return FEdit->text();
}
void TXGEdit::SetText(const QString& AValue) {
  FEdit->setText(AValue);
}
int TXGEdit::MaxLength() const {
  return FEdit->maxLength() == 32767 ? 0 : FEdit->maxLength();
}
void TXGEdit::SetMaxLength(int AValue) {
  FEdit->setMaxLength(AValue > 0 ? AValue : 32767);
}
void TXGEdit::SetIsPassWord(bool AValue) {
  FIsPassWord = AValue;
  FEdit->setEchoMode(AValue ? QLineEdit::Password : QLineEdit::Normal);
}
bool TXGEdit::IsReadOnly() const {
  return FEdit->isReadOnly();
}
void TXGEdit::SetIsReadOnly(bool AValue) {
  FEdit->setReadOnly(AValue);
}
QString TXGEdit::TextHint() const {
  return FEdit->placeholderText();
}
void TXGEdit::SetTextHint(const QString& AValue) {
  FEdit->setPlaceholderText(AValue);
}
int TXGEdit::SelStart() const {
  return FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
}
void TXGEdit::SetSelStart(int AValue) {
  FEdit->setCursorPosition(AValue);
}
int TXGEdit::SelLength() const {
  return FEdit->selectedText().size();
}
void TXGEdit::SetSelLength(int AValue) {
  FEdit->setSelection(SelStart(), AValue);
}
bool TXGEdit::EditorFocused() const {
  return FEdit->hasFocus();
}

QRect TXGEdit::ButtonRect() const {
  if (FEdit->isHidden()) return rect();
  if (FDefaultIcon.isNull()) return {};
  const int iw = XGPictureSize(FDefaultIcon).width();
  return QRect(QPoint(width() - iw - 4, 2), QPoint(width() - 3, height() - 3));
}

void TXGEdit::AdjustLayout() {
  const int iconPart = FIsShowIcon ? XGPictureSize(FDefaultIcon).width() + 2 : 0;
  const int w = width() - 2 * FRadius - FLeftOffSet - iconPart - FRightOffSet;
  const int h = QFontMetrics(font()).height();
  FEdit->setGeometry(FLeftOffSet, (height() - h) / 2, std::max(0, w), h);
}

void TXGEdit::DrawContent(QPainter& p) {
  FillShape(p, FColor);
  if (OnBeginDraw) OnBeginDraw(this, p);
  if (FIsShowIcon) {
    QImage icon = (FOverButton && !FHotIcon.isNull()) ? FHotIcon : FDefaultIcon;
    const QSize is = XGPictureSize(icon);
    if (!icon.isNull())
      p.drawImage(QPoint(width() - is.width() - FRightOffSet, (height() - is.height()) / 2), icon);
  }
  if (FMouseEnter)
    DrawFrame(p, FHotFrameColor, FShowFrame);
  else
    DrawFrame(p, FFrameColor, FShowFrame);
}

void TXGEdit::DoButtonClick() {
  if (OnButtonClick) OnButtonClick(this);
}

void TXGEdit::mouseMoveEvent(QMouseEvent* e) {
  const bool over = FIsShowIcon && ButtonRect().contains(e->position().toPoint());
  if (over != FOverButton) {
    FOverButton = over;
    setCursor(over ? Qt::PointingHandCursor : Qt::IBeamCursor);
    update();
  }
}

void TXGEdit::mousePressEvent(QMouseEvent* e) {
  FEdit->setFocus(Qt::MouseFocusReason);
  TXGBaseCustomControl::mousePressEvent(e);
}

void TXGEdit::mouseReleaseEvent(QMouseEvent* e) {
  FMouseDown = false;
  if (e->button() == Qt::LeftButton && FIsShowIcon && ButtonRect().contains(e->position().toPoint()))
    DoButtonClick();
}

void TXGEdit::focusInEvent(QFocusEvent*) {
  FEdit->setFocus();
}

bool TXGEdit::eventFilter(QObject* watched, QEvent* e) {
  if (watched == FEdit) {
    switch (e->type()) {
      case QEvent::KeyPress:
        if (OnKeyDown && OnKeyDown(this, static_cast<QKeyEvent*>(e))) return true;
        break;
      case QEvent::KeyRelease:
        if (OnKeyUp) OnKeyUp(this, static_cast<QKeyEvent*>(e));
        break;
      case QEvent::MouseButtonPress:
        if (OnMouseDown) OnMouseDown(this, static_cast<QMouseEvent*>(e));
        break;
      case QEvent::Enter:
        if (OnMouseEnter) OnMouseEnter(this);
        break;
      default:
        break;
    }
  }
  return TXGBaseCustomControl::eventFilter(watched, e);
}

void TXGEdit::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) {
    FEdit->setFont(font());
    AdjustLayout();
  }
  TXGBaseCustomControl::changeEvent(e);
}
