#include "drawing/T2DColorTextItem.h"

#include "drawing/PenColorText.h"

const TClassInfo& T2DColorTextItem::StaticClassInfo() {
  using C = T2DColorTextItem;
  static const TClassInfo info = TClassInfo::Define<C, T2DTextItem>({
      MapProperty("PenBackColor", &C::PenBackColor, &C::SetPenBackColor),
      MapProperty("FontSize", &C::FontSize, &C::SetFontSize),
  });
  return info;
}

void T2DColorTextItem::SetFontSize(qint32 AValue) {
  if (AValue == FFontSize) return;
  FFontSize = AValue;
  RequestRepaint();
}

void T2DColorTextItem::DrawExpanded(TBitmap32& ABuffer) const {
  DrawFrame(ABuffer);
  const TRect box = RoundRect(ViewRect());
  // The outline goes in unblended, then the translucent white over the whole box.
  ABuffer.FrameRectS(box, 0x66000000u);
  ABuffer.FillRectTS(box, 0x80FFFFFFu);
  const TRect r{box.Left + 4, box.Top + 4, box.Right - 4, box.Bottom - 4};
  const TColor32 color = TColorToColor32(Color32ToTColor(sketra::drawing::ColorTextToColor32(PenColor())));
  ABuffer.TextOut(r, DisplayText(), QStringLiteral("微软雅黑"), 9, color,
                  static_cast<int>(TTextFlag::WordBreak) | static_cast<int>(TTextFlag::EditControl) |
                      static_cast<int>(TTextFlag::VCenter));
}
