#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestRecords.h"
#include "persistence/ObjectMapper.h"

namespace {

class ObjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestRecords();
    ASSERT_TRUE(FDir.isValid());
  }
  QString Path(const QString& name) const { return FDir.filePath(name); }
  static QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QTemporaryDir FDir;
};

TEST_F(ObjectFile, SavesUtf8WithoutByteOrderMarkAndLoadsBack) {
  TTestOther o;
  o.SetName(QStringLiteral("硫酸纸\n第二行"));
  o.SetCount(3);
  const QString file = Path(QStringLiteral("o.json"));
  ASSERT_TRUE(o.SaveToFile(file));
  EXPECT_EQ(Contents(file),
            QStringLiteral("{\"count\":3,\"label\":\"\",\"name\":\"硫酸纸\n第二行\"}").toUtf8());

  TTestOther back;
  ASSERT_TRUE(back.LoadFormFile(file));
  EXPECT_EQ(back.Name(), o.Name());
  EXPECT_EQ(back.Count(), 3);
}

TEST_F(ObjectFile, SaveReplacesAnExistingFile) {
  const QString file = Path(QStringLiteral("o.json"));
  Write(file, QByteArray(1000, 'x'));
  TTestOther o;
  ASSERT_TRUE(o.SaveToFile(file));
  EXPECT_EQ(Contents(file), QByteArray("{\"count\":0,\"label\":\"\",\"name\":\"\"}"));
}

TEST_F(ObjectFile, SaveRefusesAReadOnlyFileAndLeavesItUnchanged) {
  const QString file = Path(QStringLiteral("ro.json"));
  Write(file, QByteArray("{\"count\":1}"));
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  TTestOther o;
  EXPECT_FALSE(o.SaveToFile(file));
  EXPECT_EQ(Contents(file), QByteArray("{\"count\":1}"));
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ObjectFile, SaveFailsWhereNoFileCanBeWritten) {
  TTestOther o;
  EXPECT_FALSE(o.SaveToFile(FDir.path()));
  EXPECT_FALSE(o.SaveToFile(Path(QStringLiteral("missing/dir/o.json"))));
}

TEST_F(ObjectFile, LoadReadsGb18030FromPeers) {
  const QString file = Path(QStringLiteral("gb.json"));
  // {"name":"硫酸纸"} as a Chinese-language system writes it.
  Write(file, QByteArray("{\"name\":\"\xC1\xF2\xCB\xE1\xD6\xBD\"}"));
  TTestOther o;
  ASSERT_TRUE(o.LoadFormFile(file));
  EXPECT_EQ(o.Name(), QStringLiteral("硫酸纸"));
}

TEST_F(ObjectFile, LoadOfMissingOrUnreadableInputIsFalse) {
  TTestOther o;
  o.SetCount(5);
  EXPECT_FALSE(o.LoadFormFile(Path(QStringLiteral("absent.json"))));
  const QString file = Path(QStringLiteral("bad.json"));
  Write(file, QByteArray("not json"));
  EXPECT_FALSE(o.LoadFormFile(file));
  EXPECT_EQ(o.Count(), 5);
}

TEST_F(ObjectFile, LoadPassesTheReadersErrorOn) {
  const QString file = Path(QStringLiteral("err.json"));
  Write(file, QByteArray("{\"count\":99999999999}"));
  TTestOther o;
  EXPECT_THROW(o.LoadFormFile(file), EJsonToObjectError);
}

}  // namespace
