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
  // The outline is written, not blended, so it shows black over whatever lies beneath. A translucent
  // value written into a layer that is composed later would let the picture through instead, and
  // differently in the view (items on a layer of their own) and in a render (items straight onto the
  // picture): it goes in opaque, and the translucent white fills the box inside it.
  ABuffer.FrameRectS(box, kOutlineColor);
  ABuffer.FillRectTS({box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1}, 0x80FFFFFFu);
  const TRect r{box.Left + 4, box.Top + 4, box.Right - 4, box.Bottom - 4};
  const TColor32 color = TColorToColor32(Color32ToTColor(sketra::drawing::ColorTextToColor32(PenColor())));
  ABuffer.TextOut(r, DisplayText(), TextFontFamily(), TextPointSize(), color,
                  static_cast<int>(TTextFlag::WordBreak) | static_cast<int>(TTextFlag::EditControl) |
                      static_cast<int>(TTextFlag::VCenter));
}
