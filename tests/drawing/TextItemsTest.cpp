#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "DrawingTestSupport.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DColorTextItem.h"
#include "drawing/T2DDrawContext.h"
#include "drawing/T2DLayerBase.h"
#include "drawing/T2DTextEllipseItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/T2DTextRoundRectItem.h"
#include "host/TOstrelSkinMgr.h"
#include "platform/layers/TLayerCollection.h"

namespace {

class TextItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureDrawObjectsInitialized();
    Host.SetDrawContext(&Context);
    const TOstrelSkinMgr skin(Root.path() + "/");
    QDir().mkpath(skin.EditorImgPath());
    IconFile = skin.EditorImgPath() + "Font-Icon.png";
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(0xFF20A020u);
    ASSERT_TRUE(icon.save(IconFile, "PNG"));
  }
  // Also puts the item on the fixture's host, whose context has the zoom.
  void GiveIcons(T2DShrinkItem& item) {
    item.SetHost(&Host);
    item.MinPicFile = IconFile;
    item.MinBtnFile = IconFile;
    item.UpdateState();
  }

  T2DDrawContext Context;
  T2DLayerBase Host;
  QTemporaryDir Root;
  QString IconFile;
  TLayerCollection View;
};

}  // namespace

TEST_F(TextItemsTest, CollapseAndExpandAtZoomOneAndTwo) {
  struct Case {
    float zoom;
    TFloatRect collapsed;
  };
  for (const Case& c : {Case{1, {76, 88, 100, 112}}, Case{2, {88, 94, 100, 106}}}) {
    Context.SetScale(c.zoom);
    View.SetMapping({c.zoom, c.zoom, 0, 0});
    T2DTextItem item(&View);
    GiveIcons(item);
    item.SetLocation({100, 100, 300, 200});
    item.SetIsMinMode(true);
    EXPECT_EQ(item.Location(), c.collapsed) << c.zoom;
    EXPECT_FLOAT_EQ(item.Width(), 200);
    EXPECT_FLOAT_EQ(item.Height(), 100);
    EXPECT_FALSE(item.ShowSizeBox());
    // On screen the icon keeps its 24 pixels.
    EXPECT_FLOAT_EQ(item.ViewRect().Width(), 24);
    item.SetIsMinMode(false);
    EXPECT_EQ(item.Location(), (TFloatRect{100, 100, 300, 200})) << c.zoom;
  }
}

TEST_F(TextItemsTest, CollapsesForTheZoomOfItsHostsContext) {
  struct Case {
    const char* name;
    bool host;
    bool context;
    float zoom;
    TFloatRect collapsed;
  };
  const TFloatRect atOne{76, 88, 100, 112}, atTwo{88, 94, 100, 106};
  for (const Case& c :
       {Case{"no host", false, false, 2, atOne}, Case{"host without context", true, false, 2, atOne},
        Case{"zoom 2", true, true, 2, atTwo}, Case{"zoom 0", true, true, 0, atOne},
        Case{"negative zoom", true, true, -2, atOne},
        Case{"zoom not a number", true, true, std::nanf(""), atOne}}) {
    T2DDrawContext context;
    context.SetScale(c.zoom);
    T2DLayerBase host;
    if (c.context) host.SetDrawContext(&context);
    T2DTextItem item(&View);
    GiveIcons(item);
    item.SetHost(c.host ? &host : nullptr);
    item.SetLocation({100, 100, 300, 200});
    item.SetIsMinMode(true);
    EXPECT_EQ(item.Location(), c.collapsed) << c.name;
    item.SetIsMinMode(false);
    EXPECT_EQ(item.Location(), (TFloatRect{100, 100, 300, 200})) << c.name;
  }
}

TEST_F(TextItemsTest, ClickOnTheCollapseButtonTogglesAndNotifies) {
  T2DTextItem item(&View);
  GiveIcons(item);
  item.SetLocation({100, 100, 300, 200});
  int changes = 0;
  item.OnChangeEvent = [&](T2DDrawObjectItem*) { ++changes; };
  // The button sits left of the top-left corner: (76, 88)..(100, 112).
  EXPECT_TRUE(item.HitTest(80, 95));
  EXPECT_FALSE(item.HitTest(80, 120));
  item.DoMouseDown(&item, TMouseButton::mbLeft, ssLeft, 150, 150);
  item.DoMouseUp(&item, TMouseButton::mbLeft, 0, 150, 150);  // a click on the body: nothing
  EXPECT_FALSE(item.IsMinMode());
  item.DoMouseDown(&item, TMouseButton::mbLeft, ssLeft, 80, 95);
  item.DoMouseUp(&item, TMouseButton::mbLeft, 0, 80, 95);
  EXPECT_TRUE(item.IsMinMode());
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(item.HitTest(80, 95));  // the icon took the button's place
  EXPECT_FALSE(item.HitTest(150, 150));
  item.DoMouseDown(&item, TMouseButton::mbLeft, ssLeft, 80, 95);
  item.DoMouseMove(&item, ssLeft, 81, 95);
  item.DoMouseUp(&item, TMouseButton::mbLeft, 0, 81, 95);  // a drag is no click
  EXPECT_TRUE(item.IsMinMode());
}

TEST_F(TextItemsTest, LoadingKeepsTheStoredExpandedSize) {
  T2DTextItem item(&View);
  GiveIcons(item);
  item.SetLocation({100, 100, 300, 200});
  item.SetText("note");
  item.SetIsMinMode(true);
  const QString json = item.GetJsonString();
  T2DTextItem back(&View);
  GiveIcons(back);
  ASSERT_TRUE(back.AssignFromJson(json));
  back.UpdateorigValue();
  EXPECT_TRUE(back.IsMinMode());
  EXPECT_EQ(back.Location(), (TFloatRect{76, 88, 100, 112}));
  EXPECT_FLOAT_EQ(back.Width(), 200);
  back.SetIsMinMode(false);
  EXPECT_EQ(back.Location(), (TFloatRect{100, 100, 300, 200}));
  EXPECT_EQ(back.Text(), "note");
}

TEST_F(TextItemsTest, UndecodableIconRaisesTheIconErrorAndKeepsTheIcon) {
  T2DTextItem item(&View);
  GiveIcons(item);
  item.MinBtnFile = WriteGarbage(Root, "bad.png");
  try {
    item.UpdateState();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), "T2DTextItem加载图标失败:\r\n" + item.MinBtnFile);
  }
  EXPECT_EQ(item.MinPicture().Width(), 24);
  item.MinBtnFile = Root.filePath("missing.png");
  EXPECT_NO_THROW(item.UpdateState());
  EXPECT_EQ(item.MinPicture().Width(), 24);
}

TEST_F(TextItemsTest, PlaceholderAndZoomFontSizes) {
  T2DTextItem item(&View);
  for (const char* blank : {"", "   ", "\n\t "}) {
    item.SetText(blank);
    EXPECT_EQ(item.DisplayText(), "双击可以添加文字描述");
  }
  item.SetText("  hello ");
  EXPECT_EQ(item.DisplayText(), "hello");
  const std::pair<double, int> sizes[] = {{0.25, 3}, {0.5, 6}, {0.75, 9},    {1, 12}, {2, 24},
                                          {3, 36},   {4, 48},  {3.0005, 36}, {1.5, 0}};
  for (auto [zoom, size] : sizes) EXPECT_EQ(T2DTextItem::FontSizeForZoom(zoom), size) << zoom;
}

TEST_F(TextItemsTest, TextGrowsWithZoomButColouredTextStays) {
  auto inkHeight = [](const TBitmap32& b) {
    int top = -1, bottom = -1;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (RedComponent(b.Pixel(x, y)) > 150 && GreenComponent(b.Pixel(x, y)) < 100 &&
            AlphaComponent(b.Pixel(x, y)) > 150) {
          if (top < 0) top = y;
          bottom = y;
        }
    return bottom - top;
  };
  int plain[2], coloured[2];
  for (int i = 0; i < 2; ++i) {
    const float zoom = i == 0 ? 1.0f : 3.0f;
    View.SetMapping({zoom, zoom, 0, 0});
    T2DTextItem text(&View);
    text.SetLocation({0, 0, 300 / zoom, 150 / zoom});
    text.SetText("Hg");
    TBitmap32 b(300, 150);
    text.Paint(b);
    plain[i] = inkHeight(b);
    T2DColorTextItem ct(&View);
    ct.SetLocation({0, 0, 300 / zoom, 150 / zoom});
    ct.SetText("Hg");
    TBitmap32 c(300, 150);
    ct.Paint(c);
    coloured[i] = inkHeight(c);
  }
  EXPECT_GT(plain[1], plain[0] * 2);
  EXPECT_NEAR(coloured[1], coloured[0], 1);
}

TEST_F(TextItemsTest, ColouredBoxOutlineAndFill) {
  T2DColorTextItem ct(&View);
  ct.SetLocation({10, 10, 110, 60});
  TBitmap32 b(120, 70);
  ct.Paint(b);
  EXPECT_EQ(b.Pixel(5, 5), 0u);
  const TColor32 inside = b.Pixel(107, 57);
  EXPECT_EQ(AlphaComponent(inside), 128);
  EXPECT_EQ(RedComponent(inside), 255);
  EXPECT_GT(AlphaComponent(b.Pixel(10, 30)), 128);  // outline then white over it
}

TEST_F(TextItemsTest, EditorOpensOnlyOnOwnSheetsAndHandsTextBack) {
  TRecordingEditor editor;
  T2DTextItem first(&View), second(&View);
  first.SetLocation({10, 10, 110, 60});
  second.SetLocation({200, 10, 300, 60});
  first.SetEditor(&editor);
  second.SetEditor(&editor);
  first.SetText("one");
  first.DblClick();  // CanEdit false: another user's sheet
  EXPECT_FALSE(editor.Visible);
  EXPECT_FALSE(first.IsEditMode());
  first.CanEdit = second.CanEdit = true;
  first.DblClick();
  EXPECT_TRUE(first.IsEditMode());
  EXPECT_FALSE(first.CanMove());
  EXPECT_TRUE(editor.Visible && editor.Focused && editor.CaretAtEnd);
  EXPECT_EQ(editor.OwnerItem(), &first);
  EXPECT_EQ(editor.Text(), "one");
  EXPECT_EQ(editor.Bounds(), QRect(11, 11, 98, 48));
  editor.SetText("one, edited");
  second.DoMouseDown(&second, TMouseButton::mbLeft, ssLeft, 250, 30);
  EXPECT_EQ(first.Text(), "one, edited");
  EXPECT_FALSE(first.IsEditMode());
  EXPECT_EQ(editor.OwnerItem(), nullptr);
  EXPECT_EQ(editor.Text(), "");
  EXPECT_FALSE(editor.Visible);
}

TEST_F(TextItemsTest, CollapsingWhileEditingKeepsTheText) {
  TRecordingEditor editor;
  T2DTextItem item(&View);
  GiveIcons(item);
  item.CanEdit = true;
  item.SetLocation({100, 100, 300, 200});
  item.SetEditor(&editor);
  item.ShowEditor();
  editor.SetText("typed");
  item.SetIsMinMode(true);
  EXPECT_EQ(item.Text(), "typed");
  EXPECT_FALSE(item.IsEditMode());
  EXPECT_FALSE(editor.Visible);
  item.ShowEditor();  // not in min mode
  EXPECT_FALSE(item.IsEditMode());
}

TEST_F(TextItemsTest, FreedItemLetsGoOfTheEditor) {
  TRecordingEditor editor;
  auto item = std::make_unique<T2DTextItem>(&View);
  item->CanEdit = true;
  item->SetLocation({0, 0, 50, 50});
  item->SetEditor(&editor);
  item->ShowEditor();
  item.reset();
  EXPECT_EQ(editor.OwnerItem(), nullptr);
}

TEST_F(TextItemsTest, RoundRectCalloutOutline) {
  const std::vector<QPoint> p = T2DTextRoundRectItem::BuildFramePoints({100, 100, 200, 150}, FTLeftTop);
  ASSERT_EQ(p.size(), 43u);
  EXPECT_EQ(p[0], QPoint(200, 92));
  EXPECT_EQ(p[41], QPoint(115, 77));
  EXPECT_EQ(p[1], QPoint(201, 92));
  EXPECT_EQ(p[3], QPoint(203, 93));
  EXPECT_EQ(p[9], QPoint(208, 100));
  // Every tail position: 43 points, the tip 15 pixels out from the base line.
  const QPoint tips[] = {{115, 77},  {185, 77},  {223, 115}, {223, 135},
                         {185, 173}, {115, 173}, {77, 135},  {77, 115}};
  for (int t = FTLeftTop; t <= FTTopLeft; ++t) {
    const auto q = T2DTextRoundRectItem::BuildFramePoints({100, 100, 200, 150}, static_cast<TFrameType>(t));
    ASSERT_EQ(q.size(), 43u);
    EXPECT_EQ(q[41], tips[t]) << t;
  }
}

TEST_F(TextItemsTest, EllipseCalloutNumbers) {
  const auto f = T2DTextEllipseItem::BuildFrame({100, 100, 200, 150}, FTLeftTop);
  EXPECT_EQ(f.A, 70);
  EXPECT_EQ(f.B, 35);
  EXPECT_EQ(f.W, 63);
  EXPECT_EQ(f.Y0, 15);
  EXPECT_EQ(f.N, 80);
  ASSERT_EQ(f.Quarter.size(), 80u);
  EXPECT_EQ(f.Quarter.front(), QPoint(0, 35));
  EXPECT_EQ(f.Quarter.back(), QPoint(70, 0));
  ASSERT_EQ(f.Outline.size(), 300u);
  EXPECT_EQ(f.Outline[0], QPoint(150, 125 - 35));
  EXPECT_EQ(f.Outline[299], f.Outline[298] + QPoint(-20, -19));
  for (int t = FTLeftTop; t <= FTTopLeft; ++t) {
    EXPECT_EQ(T2DTextEllipseItem::BuildFrame({100, 100, 200, 150}, static_cast<TFrameType>(t)).Outline.size(),
              300u);
  }
}

TEST_F(TextItemsTest, SmallEllipseCalloutsHaveNoTailAndStayInBounds) {
  for (float size : {1.0f, 8.0f, 15.0f, 20.0f, 25.0f}) {
    for (int t = FTLeftTop; t <= FTTopLeft; ++t) {
      const auto f = T2DTextEllipseItem::BuildFrame({0, 0, size, size}, static_cast<TFrameType>(t));
      const size_t expected = f.N > 20 ? static_cast<size_t>(4 * f.N - 20) : static_cast<size_t>(3 * f.N);
      EXPECT_EQ(f.Outline.size(), expected) << size << " " << t;
      EXPECT_EQ(f.Quarter.size(), static_cast<size_t>(f.N));
    }
  }
  // Both semi-axes at their minimum of 10: n = 16.
  EXPECT_EQ(T2DTextEllipseItem::BuildFrame({0, 0, 5, 5}, FTLeftTop).N, 16);
  T2DTextEllipseItem tiny(&View);
  tiny.SetLocation({10, 10, 14, 14});
  TBitmap32 b(60, 60);
  tiny.Paint(b);  // draws without a tail, no out-of-range writes
  EXPECT_GT(InkedPixels(b, QRect(0, 0, 60, 60)), 0);
}

TEST_F(TextItemsTest, CalloutFrameIsRedWhateverThePenAndTailIsNotSaved) {
  T2DTextRoundRectItem callout(&View);
  callout.SetLocation({100, 100, 200, 150});
  callout.SetPenColor("4278190335");
  callout.SetThickness(3);
  callout.SetFrameType(FTRightBottom);
  TBitmap32 b(260, 220);
  callout.Paint(b);
  EXPECT_EQ(b.Pixel(208, 125), 0xFFFF0000u);     // right side, 8 outside the box
  EXPECT_GT(MaxAlphaNear(b, 185, 170, 1), 200);  // on the tail towards (185, 173)
  EXPECT_EQ(b.Pixel(115, 170), 0u);              // no tail at the left bottom
  T2DTextRoundRectItem back(&View);
  ASSERT_TRUE(back.AssignFromJson(callout.GetJsonString()));
  EXPECT_EQ(back.FrameType(), FTLeftTop);
  T2DTextEllipseItem ellipse(&View);
  ellipse.SetLocation({100, 100, 200, 150});
  TBitmap32 e(260, 220);
  ellipse.Paint(e);
  EXPECT_GT(MaxAlphaNear(e, 150, 90, 1), 200);  // top of the ellipse, b = 35 above the centre
}

// For a reader (an export) an empty note shows no hint, and a note on another user's sheet no collapse
// button; the editor's view keeps both.
TEST_F(TextItemsTest, AReaderSeesNeitherTheHintNorTheCollapseButton) {
  for (const bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain text" : "coloured text");
    std::unique_ptr<T2DTextItem> item;
    if (plain) {
      item = std::make_unique<T2DTextItem>(&View);
      item->SetPenColor(QStringLiteral("4294901760"));  // opaque red, like the hint
    } else {
      item = std::make_unique<T2DColorTextItem>(&View);
      item->SetPenColor(QStringLiteral("4294901760"));
    }
    GiveIcons(*item);
    item->CanEdit = false;
    item->SetLocation({100, 100, 300, 160});
    const auto red = [](const TBitmap32& ABuffer) {
      int n = 0;
      for (int y = 100; y < 160; ++y)
        for (int x = 100; x < 300; ++x) {
          const TColor32 c = ABuffer.Pixel(x, y);
          n += RedComponent(c) > 150 && GreenComponent(c) < 100 && BlueComponent(c) < 100 ? 1 : 0;
        }
      return n;
    };
    for (const bool reader : {false, true}) {
      Context.SetReaderView(reader);
      TBitmap32 buffer(400, 300);
      buffer.Clear(0);
      item->Paint(buffer);
      // The collapse button sits left of the top-left corner, outside the note.
      const int button = InkedPixels(buffer, QRect(70, 80, 30, 40));
      if (reader) {
        EXPECT_EQ(red(buffer), 0) << "hint drawn for a reader";
        EXPECT_EQ(button, 0) << "collapse button drawn for a reader";
      } else {
        EXPECT_GT(red(buffer), 20);
        EXPECT_GT(button, 100);
      }
    }
    // A text is drawn for both.
    item->SetText(QStringLiteral("梁高不足"));
    TBitmap32 buffer(400, 300);
    buffer.Clear(0);
    item->Paint(buffer);
    EXPECT_GT(red(buffer), 20);
    Context.SetReaderView(false);
  }
}
