#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include "CliRun.h"

namespace {

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  QFile f(dir.filePath(name));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  return f.fileName();
}

}  // namespace

TEST(SketraCliRender, DrawsItemsAtTheZoomOverTheBackground) {
  QTemporaryDir dir;
  QImage bg(100, 50, QImage::Format_ARGB32);
  bg.fill(0xFF00FF00u);
  const QString bgFile = dir.filePath("bg.png");
  ASSERT_TRUE(bg.save(bgFile));
  const QString rect =
      Write(dir, "rect.json",
            R"({"thickness":2,"pencolor":"4278190335","left":10,"top":10,"right":60,"bottom":40,"angle":0})");
  const QString out = dir.filePath("out.png");
  const TRun r = RunCli({"render", "--size", "300x200", "--zoom", "2", "--background", bgFile, "--item",
                         "7:" + rect, "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QImage img(out);
  ASSERT_EQ(img.size(), QSize(300, 200));
  // The 200 x 100 picture is centred at (50, 50); the rectangle's left side sits at 50 + 2*10 + 5.
  EXPECT_EQ(img.pixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(img.pixel(60, 60), 0xFF00FF00u);
  EXPECT_EQ(img.pixel(75, 100), 0xFF0000FFu);
  EXPECT_EQ(img.pixel(120, 100), 0xFF00FF00u);
}

TEST(SketraCliRender, RefusesBadInput) {
  QTemporaryDir dir;
  const QString bad = Write(dir, "bad.json", "not json");
  const QString out = dir.filePath("o.png");
  EXPECT_EQ(RunCli({"render", "--size", "10x10", "--item", "7:" + bad, "--out", out}).exitCode, 1);
  EXPECT_EQ(RunCli({"render", "--size", "10x10", "--item", "3:" + bad, "--out", out}).exitCode, 1);
  EXPECT_EQ(RunCli({"render", "--size", "10", "--out", out}).exitCode, 64);
  EXPECT_EQ(RunCli({"render", "--size", "10x10", "--item", "7:" + dir.filePath("none.json"), "--out", out})
                .exitCode,
            1);
  const QString garbage = Write(dir, "pic.png", "garbage");
  const QString pic =
      Write(dir, "pic.json", R"({"filename":"pic.png","left":0,"top":0,"right":5,"bottom":5})");
  const TRun r = RunCli({"render", "--size", "10x10", "--item", "14:" + pic, "--out", out});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("加载图片失败:"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(out));
  (void)garbage;
}

TEST(SketraCliRender, RefusesItemsOutsideTheDrawableRange) {
  QTemporaryDir dir;
  struct Case {
    const char* Kind;
    const char* Json;
    int Exit;
  };
  const Case cases[] = {
      {"9", R"({"thickness":2,"left":0,"top":0,"right":2147483647,"bottom":2147483647,"angle":0})", 1},
      {"9", R"({"left":0,"top":0,"right":100000000,"bottom":100000000})", 1},
      {"17", R"({"left":0,"top":0,"right":100000000,"bottom":100000000})", 1},
      {"12", R"({"left":0,"top":0,"right":2000000000,"bottom":2000000000})", 1},
      {"16", R"({"left":0,"top":0,"right":2000000000,"bottom":2000000000})", 1},
      {"15",
       R"({"left":0,"top":0,"right":9,"bottom":9,"pointlist":"{\"collearray\":[{\"x\":0,\"y\":-1e7}]}"})", 1},
      {"7", R"({"thickness":100,"left":-1000000,"top":-1000000,"right":1000000,"bottom":1000000})", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString item = Write(dir, QStringLiteral("item%1.json").arg(n++), c.Json);
    const QString out = dir.filePath("o.png");
    QFile::remove(out);
    const TRun r =
        RunCli({"render", "--size", "40x30", "--item", QString::fromUtf8(c.Kind) + ":" + item, "--out", out});
    EXPECT_EQ(r.exitCode, c.Exit) << c.Json << r.err.toStdString();
    EXPECT_EQ(r.err.contains(QStringLiteral("item outside the drawable range")), c.Exit == 1) << c.Json;
    EXPECT_EQ(QFile::exists(out), c.Exit == 0) << c.Json;
  }
}

TEST(SketraCliRender, JsonReachesTheDrawingClasses) {
  for (const char* cls :
       {"T2DStraightItem", "T2DArrowItem", "T2DRectangleItem", "T2DRoundRectItem", "T2DCloudRectItem",
        "T2DEllipseItem", "T2DTextItem", "T2DColorTextItem", "T2DTextRoundRectItem", "T2DTextEllipseItem",
        "T2DPictureItem", "T2DAffineLineItem", "T2DLineItem", "TLinePoint", "T2DAudioItem"}) {
    const TRun r = RunCli({"json", cls, R"({"thickness":4})"});
    EXPECT_EQ(r.exitCode, 0) << cls << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\"thickness\":4") || QString(cls) == "TLinePoint") << cls;
  }
}

TEST(SketraCliRender, DrawsVoiceNotesWithTheirSoundBeside) {
  QTemporaryDir dir;
  // 506 slots: ten seconds as the note counts them.
  Write(dir, "0.audio", QByteArray(506 * 32, '\0'));
  const QString note =
      Write(dir, "note.json",
            R"({"left":20,"top":20,"right":300,"bottom":300,"isminmode":false,"filename":"0.audio"})");
  const QString out = dir.filePath("voice.png");
  const TRun r = RunCli({"render", "--size", "200x100", "--zoom", "2", "--item", "13:" + note, "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QImage img(out);
  ASSERT_EQ(img.size(), QSize(200, 100));
  // The note keeps its 86 x 34 pixels at zoom 2, its corner at (40, 40).
  EXPECT_NE(img.pixel(40 + 80, 40 + 17), 0xFFFFFFFFu);
  EXPECT_EQ(img.pixel(40 + 90, 40 + 17), 0xFFFFFFFFu);
  EXPECT_EQ(img.pixel(40 + 40, 40 + 38), 0xFFFFFFFFu);
  int light = 0;
  for (int y = 40; y < 74; ++y)
    for (int x = 40 + 36; x < 40 + 80; ++x)
      light += qRed(img.pixel(x, y)) > 0xC0 && qAlpha(img.pixel(x, y)) ? 1 : 0;
  EXPECT_GT(light, 5) << "the counter text";
}
