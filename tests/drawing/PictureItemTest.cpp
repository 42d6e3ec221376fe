#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "DrawingTestSupport.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DDrawContext.h"
#include "drawing/T2DLayerBase.h"
#include "drawing/T2DPictureItem.h"
#include "persistence/ObjectMapper.h"
#include "platform/layers/TLayerCollection.h"

namespace {

class PictureItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureDrawObjectsInitialized();
    Host.SetDrawContext(&Context);
    Icon = WritePng(Dir, "Pic-Icon.png", 24, 24, 0xFF00AA00u);
    DefSize = WritePng(Dir, "DefSize-Icon.png", 16, 16, 0xFF0000AAu);
  }
  // Also puts the item on the fixture's host, whose context has the zoom.
  void GiveIcons(T2DPictureItem& p) {
    p.SetHost(&Host);
    p.MinPicFile = p.MinBtnFile = Icon;
    p.SetDefSizePicFile(DefSize);
    p.UpdateState();
  }
  T2DDrawContext Context;
  T2DLayerBase Host;
  QTemporaryDir Dir;
  QString Icon, DefSize;
  TLayerCollection View;
};

}  // namespace

TEST_F(PictureItemTest, PngGetsATransparentMarginAndRestoreSizeUsesTheImage) {
  const QString png = WritePng(Dir, "photo.png", 100, 80);
  T2DPictureItem p(&View);
  p.SetFileName(png);
  EXPECT_EQ(p.DefaultWidth(), 104);
  EXPECT_EQ(p.DefaultHeight(), 84);
  EXPECT_EQ(p.Bitmap().Pixel(0, 0), 0u);
  EXPECT_EQ(p.Bitmap().Pixel(2, 2), 0xFF3366CCu);
  p.SetLocation({30, 40, 500, 400});
  p.SetDefaultSize();
  EXPECT_EQ(p.Location(), (TFloatRect{30, 40, 130, 120}));
}

TEST_F(PictureItemTest, OtherFormatsAreOpaqueWithoutMargin) {
  QImage img(10, 6, QImage::Format_ARGB32);
  img.fill(0x40FF0000u);
  const QString bmp = Dir.filePath("p.bmp");
  ASSERT_TRUE(img.save(bmp, "BMP"));
  T2DPictureItem p(&View);
  p.SetFileName(bmp);
  EXPECT_EQ(p.DefaultWidth(), 10);
  EXPECT_EQ(AlphaComponent(p.Bitmap().Pixel(5, 3)), 255);
}

TEST_F(PictureItemTest, ClipboardPictureHasNoMargin) {
  QImage img(100, 80, QImage::Format_ARGB32);
  img.fill(0xFF112233u);
  QGuiApplication::clipboard()->setImage(img);
  T2DPictureItem p(&View);
  p.AssignPicture();
  EXPECT_EQ(p.DefaultWidth(), 100);
  EXPECT_EQ(p.DefaultHeight(), 80);
  const QString saved = Dir.filePath("pasted.png");
  ASSERT_TRUE(p.SavePicToFile(saved));
  T2DPictureItem again(&View);
  again.SetFileName(saved);
  EXPECT_EQ(again.DefaultWidth(), 104);
}

TEST_F(PictureItemTest, UndecodableFilesRaiseTheTextsAndKeepTheImage) {
  T2DPictureItem p(&View);
  p.SetFileName(WritePng(Dir, "good.png", 8, 8));
  const QString bad = WriteGarbage(Dir, "bad.png");
  try {
    p.SetFileName(bad);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), "加载图片失败:\r\n" + bad);
  }
  EXPECT_EQ(p.DefaultWidth(), 12);
  p.MinBtnFile = bad;
  try {
    p.UpdateState();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), "T2DPictureItem加载图标失败:\r\n" + bad);
  }
  EXPECT_THROW(p.SetDefSizePicFile(bad), std::runtime_error);
  // Through JSON the failure is the reader's error.
  T2DPictureItem q(&View);
  EXPECT_THROW(q.AssignFromJson("{\"filename\":\"" + bad + "\"}"), EJsonToObjectError);
  // A missing file is stored and nothing is loaded.
  T2DPictureItem r(&View);
  EXPECT_NO_THROW(r.SetFileName(Dir.filePath("none.png")));
  EXPECT_EQ(r.DefaultWidth(), 0);
  TBitmap32 b(10, 10);
  r.Paint(b);
}

TEST_F(PictureItemTest, RestoreButtonOnlyOnOwnSheet) {
  T2DPictureItem p(&View);
  GiveIcons(p);
  p.SetFileName(WritePng(Dir, "photo.png", 100, 80));
  p.SetLocation({50, 50, 250, 250});
  for (bool canEdit : {false, true}) {
    p.CanEdit = canEdit;
    p.SetLocation({50, 50, 250, 250});
    p.DoMouseDown(&p, TMouseButton::mbLeft, ssLeft, 52, 248);
    p.DoMouseUp(&p, TMouseButton::mbLeft, 0, 52, 248);
    EXPECT_EQ(p.Location(), canEdit ? TFloatRect({50, 50, 150, 130}) : TFloatRect({50, 50, 250, 250}));
  }
  QString hint;
  EXPECT_TRUE(p.CanClickEvent(52, 128, hint));
  EXPECT_EQ(hint, "还原尺寸");
  EXPECT_FALSE(p.CanClickEvent(100, 100, hint));
}

TEST_F(PictureItemTest, RotatedCollapseButtonIsHitWhereItIsDrawn) {
  T2DPictureItem p(&View);
  GiveIcons(p);
  p.SetFileName(WritePng(Dir, "photo.png", 100, 80));
  p.SetLocation({100, 100, 200, 180});  // centre (150, 140)
  EXPECT_TRUE(p.HitTest(90, 100));      // button left of the top edge
  p.SetAngle(90);
  // Unrotated (90, 100) is shown at (150 + (100 - 140), 140 - (90 - 150)) = (110, 200).
  EXPECT_TRUE(p.HitTest(110, 200));
  EXPECT_FALSE(p.HitTest(60, 100));
  p.DoMouseDown(&p, TMouseButton::mbLeft, ssLeft, 110, 200);
  p.DoMouseUp(&p, TMouseButton::mbLeft, 0, 110, 200);
  EXPECT_TRUE(p.IsMinMode());
  EXPECT_FALSE(p.ShowSizeBox());
}

TEST_F(PictureItemTest, CollapsedIconKeepsItsScreenSizeAndPixels) {
  Context.SetScale(2);
  View.SetMapping({2, 2, 0, 0});
  T2DPictureItem p(&View);
  GiveIcons(p);
  p.SetFileName(WritePng(Dir, "photo.png", 100, 80));
  p.SetLocation({100, 100, 200, 180});
  p.SetIsMinMode(true);
  EXPECT_FLOAT_EQ(p.ViewRect().Width(), 24);
  TBitmap32 b(500, 500);
  p.Paint(b);
  const TFloatRect v = p.ViewRect();
  EXPECT_EQ(b.Pixel(RoundEven(v.Left) + 12, RoundEven(v.Top) + 12), 0xFF00AA00u);
  p.SetIsMinMode(false);
  EXPECT_EQ(p.Location(), (TFloatRect{100, 100, 200, 180}));
}

TEST_F(PictureItemTest, PaintsStretchedAndRotated) {
  QImage img(20, 10, QImage::Format_ARGB32);
  img.fill(0xFF0000FFu);
  for (int y = 0; y < 10; ++y) img.setPixel(0, y, 0xFFFF0000u);  // a red left column
  const QString file = Dir.filePath("strip.bmp");
  ASSERT_TRUE(img.save(file, "BMP"));
  T2DPictureItem p(&View);
  p.SetFileName(file);
  p.SetLocation({0, 0, 200, 100});
  TBitmap32 b(300, 300);
  p.Paint(b);
  EXPECT_EQ(b.Pixel(100, 50), 0xFF0000FFu);
  EXPECT_EQ(RedComponent(b.Pixel(2, 50)), 255);
  EXPECT_EQ(b.Pixel(250, 50), 0u);
  p.SetAngle(90);  // the left column goes to the bottom
  TBitmap32 r(300, 300);
  p.Paint(r);
  EXPECT_EQ(RedComponent(r.Pixel(100, 148)), 255);
  EXPECT_EQ(r.Pixel(10, 50), 0u);
}

// On another user's sheet the editor shows the collapse button beside a picture; a reader (an export)
// sees the picture alone.
TEST_F(PictureItemTest, AReaderSeesThePictureWithoutItsButton) {
  T2DPictureItem p(&View);
  GiveIcons(p);
  p.SetFileName(WritePng(Dir, "photo.png", 60, 40));
  p.CanEdit = false;
  p.SetLocation({100, 100, 160, 140});
  for (const bool reader : {false, true}) {
    Context.SetReaderView(reader);
    TBitmap32 buffer(300, 200);
    buffer.Clear(0);
    p.Paint(buffer);
    EXPECT_GT(InkedPixels(buffer, QRect(102, 102, 56, 36)), 1500) << reader;
    const int button = InkedPixels(buffer, QRect(70, 80, 30, 40));
    if (reader) {
      EXPECT_EQ(button, 0);
    } else {
      EXPECT_GT(button, 100);
    }
  }
  Context.SetReaderView(false);
}
