#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "host/TOstrelSkinMgr.h"
#include "uikit/XGCursorFile.h"

// The build lays the skin out beside bin/, where the test program runs from.
TEST(Skin, EveryPictureTheProgramLoadsIsThere) {
  TOstrelSkinMgr& skin = TOstrelSkinMgr::Instance();
  QStringList files;
  for (const char* n : {"Max.png", "Restore.png", "Min.png", "Close.png", "Report.png"})
    files << skin.FormWhitePath() + n;
  files << skin.FormIconFile();
  for (auto t : {dit_Hint, dit_Warning, dit_Error, dit_Ask}) files << skin.DialogIconFile(t);
  for (const char* n : {"PaperList-Spread2.png",
                        "PaperList-Spread3.png",
                        "PaperList-Appear.png",
                        "PaperList-ChooseBox.png",
                        "LightBox-Close.png",
                        "LightBox-CloseHover.png",
                        "yellowLayer.png",
                        "yellowLayer-hot.png",
                        "WhiteLayer.png",
                        "WhiteLayer-hot.png",
                        "buleLayer.png",
                        "buleLayer-hot.png",
                        "loading.png",
                        "Spin.png",
                        "文字框.png",
                        "语音弹框.png",
                        "VoicePlay-Icon.png",
                        "Play.png",
                        "Stop.png",
                        "Rec.png",
                        "Delete.png",
                        "语音背景.png",
                        "Pic-Icon.png",
                        "DefSize-Icon.png",
                        "Font-Icon.png"})
    files << skin.EditorImgPath() + QString::fromUtf8(n);
  for (int i = 1; i <= 5; ++i) files << skin.EditorImgPath() + QStringLiteral("系统菜单动效%1.png").arg(i);
  for (const char* n :
       {"Hand", "Move", "Pencil", "Line", "Arrow", "Eraser", "Rectangle", "RoundedRectangle", "CloudBox",
        "Circular", "ColorFont", "Voice", "Picture", "Paper", "Save", "Undo", "Back"}) {
    files << skin.EditorImgPath() + n + ".png";
    files << skin.EditorImgPath() + n + "_F.png";
  }
  for (const QString& f : files) {
    QImage img(f);
    EXPECT_FALSE(img.isNull()) << f.toStdString();
    // Every picture also comes at twice its size for high-density screens.
    QImage hi(f.left(f.size() - 4) + "@2x.png");
    EXPECT_EQ(hi.size(), img.size() * 2) << f.toStdString();
  }
  EXPECT_EQ(QImage(skin.EditorImgPath() + QStringLiteral("语音背景.png")).size(), QSize(86, 34));
  EXPECT_EQ(QImage(skin.EditorImgPath() + "yellowLayer.png").size(), QSize(77, 87));
}

TEST(Skin, TheSevenCursorsHaveHotSpots) {
  const QString dir = TOstrelSkinMgr::Instance().CursorPath();
  struct Case {
    const char* name;
    QPoint hot;
  } cases[] = {{"吸管", {3, 28}},      {"画笔", {3, 28}},  {"抓手", {16, 16}}, {"拳头", {16, 16}},
               {"精确选择", {16, 16}}, {"移动", {16, 16}}, {"文字框", {2, 8}}};
  for (const auto& c : cases) {
    const auto images = XGReadCurFile(dir + QString::fromUtf8(c.name) + ".cur");
    ASSERT_EQ(images.size(), 2u) << c.name;
    EXPECT_EQ(images[0].Image.size(), QSize(32, 32));
    EXPECT_EQ(images[0].HotSpot, c.hot) << c.name;
    EXPECT_EQ(images[1].HotSpot, c.hot * 2) << c.name;
    const QCursor cur = XGLoadCursor(dir + QString::fromUtf8(c.name) + ".cur");
    EXPECT_EQ(cur.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cur.hotSpot(), c.hot);
  }
}

TEST(CursorFile, RoundTripKeepsPixelsAndHotSpots) {
  QTemporaryDir dir;
  QImage a(32, 32, QImage::Format_ARGB32);
  a.fill(Qt::transparent);
  a.setPixel(5, 7, qRgba(10, 20, 30, 255));
  a.setPixel(31, 0, qRgba(200, 100, 50, 128));
  QImage b = a.scaled(64, 64);
  const QString file = dir.filePath("x.cur");
  ASSERT_TRUE(XGWriteCurFile(file, {{a, {5, 7}}, {b, {10, 14}}}));
  const auto back = XGReadCurFile(file);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].HotSpot, QPoint(5, 7));
  EXPECT_EQ(back[1].HotSpot, QPoint(10, 14));
  EXPECT_EQ(back[0].Image.pixel(5, 7), qRgba(10, 20, 30, 255));
  EXPECT_EQ(back[0].Image.pixel(31, 0), qRgba(200, 100, 50, 128));
  EXPECT_EQ(qAlpha(back[0].Image.pixel(0, 31)), 0);
}

TEST(CursorFile, BadFilesGiveNothing) {
  QTemporaryDir dir;
  EXPECT_TRUE(XGReadCurFile(dir.filePath("missing.cur")).empty());
  EXPECT_EQ(XGLoadCursor(dir.filePath("missing.cur")).shape(), Qt::ArrowCursor);
  for (const QByteArray& junk : {QByteArray("\0\0\2\0\1\0", 6), QByteArray("garbage"),
                                 QByteArray("\0\0\2\0\1\0\x20\x20\0\0\0\0\0\0\xff\xff\0\0\x16\0\0\0", 22)}) {
    QFile f(dir.filePath("bad.cur"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(junk);
    f.close();
    EXPECT_TRUE(XGReadCurFile(f.fileName()).empty());
  }
  QImage tooBig(300, 300, QImage::Format_ARGB32);
  tooBig.fill(Qt::red);
  EXPECT_FALSE(XGWriteCurFile(dir.filePath("big.cur"), {{tooBig, {0, 0}}}));
  EXPECT_FALSE(XGWriteCurFile(dir.filePath("none.cur"), {}));
}
