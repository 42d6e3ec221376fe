#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "canvas/PictureFileType.h"

namespace {

using sketra::canvas::ContentPictureSuffix;
using sketra::canvas::RenameToPictureSuffix;

QString Write(const QTemporaryDir& ADir, const QString& AName, const QByteArray& ABytes) {
  const QString file = ADir.filePath(AName);
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ABytes);
  return file;
}

TEST(PictureFileTypeTest, ContentDecidesTheSuffix) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct TCase {
    const char* Name;
    QByteArray Head;
    const char* Suffix;
  };
  const TCase cases[] = {
      {"a.png", QByteArray("GIF89a"), ".gif"},
      {"a.jpg", QByteArray("BM\x36\x00", 4), ".bmp"},
      {"a.bmp", QByteArray("\x89PNG\r\n", 6), ".png"},
      {"noext", QByteArray("\xFF\xD8\xFF", 3), ".jpg"},
      // A JPEG keeps either of its own spellings, in its own letter case.
      {"a.JPEG", QByteArray("\xFF\xD8\xFF", 3), ".JPEG"},
      {"a.jpg", QByteArray("\xFF\xD8\xFF", 3), ".jpg"},
      {"a.gif", QByteArray("\xFF\xD8\xFF", 3), ".jpg"},
      {"text.png", QByteArray("hello"), ""},
      {"one.png", QByteArray("B"), ""},
      {"empty.png", QByteArray(), ""},
  };
  for (const TCase& c : cases) {
    const QString file = Write(dir, QString::fromLatin1(c.Name), c.Head);
    EXPECT_EQ(ContentPictureSuffix(file), QString::fromLatin1(c.Suffix)) << c.Name;
  }
  EXPECT_EQ(ContentPictureSuffix(dir.filePath(QStringLiteral("missing.png"))), QString());
}

TEST(PictureFileTypeTest, RenamesOnlyWhenTheSuffixDiffers) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString same = Write(dir, QStringLiteral("plan.PNG"), "x");
  EXPECT_EQ(RenameToPictureSuffix(same, QStringLiteral(".png")), same);
  EXPECT_TRUE(QFileInfo::exists(same));

  const QString wrong = Write(dir, QStringLiteral("photo.jpg"), "new");
  Write(dir, QStringLiteral("photo.png"), "old");
  const QString renamed = RenameToPictureSuffix(wrong, QStringLiteral(".png"));
  EXPECT_EQ(renamed, dir.filePath(QStringLiteral("photo.png")));
  EXPECT_FALSE(QFileInfo::exists(wrong));
  QFile f(renamed);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("new"));

  const QString bare = Write(dir, QStringLiteral("download"), "x");
  EXPECT_EQ(RenameToPictureSuffix(bare, QStringLiteral(".gif")),
            dir.filePath(QStringLiteral("download.gif")));
}

}  // namespace
