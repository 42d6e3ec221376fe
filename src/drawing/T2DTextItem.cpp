#include "drawing/T2DTextItem.h"

#include <cmath>

#include "drawing/PenColorText.h"
#include "drawing/TTextEditorIntf.h"

namespace {
// The point size the view's canvas has when no zoom rule applies.
constexpr int kCanvasFontSize = 8;
}  // namespace

T2DTextItem::T2DTextItem(TLayerCollection* ALayerCollection) : T2DShrinkItem(ALayerCollection) {
  OnDblClick = [this](TCustomLayer* s) { DoDblClick(s); };
}

T2DTextItem::~T2DTextItem() {
  // The shared editor must not go on naming a freed item.
  if (FEditor != nullptr && FEditor->OwnerItem() == this) {
    FEditor->SetOwnerItem(nullptr);
    FEditor->Hide();
  }
}

const TClassInfo& T2DTextItem::StaticClassInfo() {
  using C = T2DTextItem;
  static const TClassInfo info = TClassInfo::Define<C, T2DShrinkItem>({
      MapProperty("Text", &C::Text, &C::SetText),
  });
  return info;
}

void T2DTextItem::SetText(QString AValue) {
  FText = std::move(AValue);
  RequestRepaint();
}

void T2DTextItem::SetIsEditMode(bool AValue) {
  if (AValue == FIsEditMode) return;
  FIsEditMode = AValue;
  RequestRepaint();
}

void T2DTextItem::SetEditor(TTextEditorIntf* AEditor) {
  FEditor = AEditor;
  ReleaseEditor();
}

void T2DTextItem::ReleaseEditor() {
  if (FEditor == nullptr) return;
  T2DTextItem* owner = FEditor->OwnerItem();
  if (owner == nullptr || owner == this) return;
  owner->SetIsEditMode(false);
  owner->SetText(FEditor->Text());
  // Let go first: emptying the box must not reach the note as a change of its text.
  FEditor->SetOwnerItem(nullptr);
  FEditor->SetText(QString());
  FEditor->Hide();
}

void T2DTextItem::PlaceEditor() {
  if (FEditor == nullptr) return;
  const TFloatRect r = ViewRect();
  const int left = RoundEven(r.Left) + 1, top = RoundEven(r.Top) + 1;
  FEditor->SetBounds(QRect(left, top, RoundEven(r.Right) - left - 1, RoundEven(r.Bottom) - top - 1));
  FEditor->SetTextFont(TextFontFamily(), TextPointSize());
}

QString T2DTextItem::TextFontFamily() {
  return QStringLiteral("微软雅黑");
}

int T2DTextItem::TextPointSize() const {
  const int size = FontSizeForZoom(ViewScaleX());
  return size != 0 ? size : kCanvasFontSize;
}

void T2DTextItem::ShowEditor() {
  if (IsMinMode() || FEditor == nullptr || !CanEdit) return;
  // A note still being edited takes its text and leaves edit mode first.
  ReleaseEditor();
  SetIsEditMode(true);
  FEditor->SetOwnerItem(this);
  PlaceEditor();
  FEditor->SetText(FText);
  FEditor->Show();
  FEditor->SetFocus();
  FEditor->MoveCaretToEnd();
}

void T2DTextItem::DoDblClick(TCustomLayer*) {
  ShowEditor();
}

void T2DTextItem::SetIsMinMode(bool AValue) {
  const bool collapsingWhileEditing = AValue && !IsMinMode() && FIsEditMode;
  T2DShrinkItem::SetIsMinMode(AValue);
  if (!collapsingWhileEditing) return;
  if (FEditor != nullptr) {
    FText = FEditor->Text();
    FEditor->SetOwnerItem(nullptr);
    FEditor->Hide();
  }
  SetIsEditMode(false);
}

void T2DTextItem::DoMouseMove(TCustomLayer* Sender, TShiftState Shift, int X, int Y) {
  T2DShrinkItem::DoMouseMove(Sender, Shift, X, Y);
  if (IsMouseDown && FIsEditMode) PlaceEditor();
}

void T2DTextItem::DoMouseDown(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  ReleaseEditor();
  T2DShrinkItem::DoMouseDown(Sender, Button, Shift, X, Y);
}

void T2DTextItem::DrawFrame(TBitmap32&) const {}

QString T2DTextItem::DisplayText() const {
  const QString t = FText.trimmed();
  // The hint tells an editor what to do; a reader of an export sees an empty note as empty.
  if (t.isEmpty() && InReaderView()) return QString();
  return t.isEmpty() ? QStringLiteral("双击可以添加文字描述") : t;
}

int T2DTextItem::FontSizeForZoom(double AZoom) {
  static const double zooms[] = {0.25, 0.5, 0.75, 1, 2, 3, 4};
  static const int sizes[] = {3, 6, 9, 12, 24, 36, 48};
  for (int i = 0; i < 7; ++i) {
    if (std::fabs(AZoom - zooms[i]) < 0.001) return sizes[i];
  }
  return 0;
}

void T2DTextItem::DrawExpanded(TBitmap32& ABuffer) const {
  DrawFrame(ABuffer);
  const TFloatRect v = ViewRect();
  TRect r = RoundRect({v.Left + 5, v.Top + 5, v.Right - 5, v.Bottom - 5});
  r = {r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
  if (FIsEditMode) {
    if (FEditor != nullptr) {
      const QRect e = FEditor->Bounds().adjusted(-1, -1, 1, 1);
      ABuffer.FrameRectS({e.left(), e.top(), e.right() + 1, e.bottom() + 1}, 0xFF000000u);
    }
    return;
  }
  const TColor32 color = TColorToColor32(Color32ToTColor(sketra::drawing::ColorTextToColor32(PenColor())));
  ABuffer.TextOut(r, DisplayText(), TextFontFamily(), TextPointSize(), color,
                  static_cast<int>(TTextFlag::WordBreak) | static_cast<int>(TTextFlag::EditControl) |
                      static_cast<int>(TTextFlag::VCenter));
}
