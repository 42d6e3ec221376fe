#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/json/JsonReader.h"
#include "sheets/archive/Bmp32File.h"
#include "sheets/archive/TSheetArchiveLayout.h"
#include "sheets/archive/TSheetArchiveReader.h"
#include "sheets/archive/TSheetArchiveSink.h"
#include "sheets/archive/TSheetArchiveWriter.h"
#include "sheets/archive/TZipArchive.h"

namespace {

// Takes what the reader hands over and notes it, in the order it came, as a sheet would see it.
class TRecordingSink : public TSheetArchiveSink {
 public:
  struct TItem {
    T2DDrawStyte Kind;
    QString Json;
    QString Entry;
  };

  void Report(const QString& AText) override { Reports << AText; }
  bool PenStyle(const QString& AJson) override {
    Events << QStringLiteral("pen ") + AJson;
    return true;
  }
  void Item(T2DDrawStyte AKind, const QString& AJson, const QString& AEntry) override {
    Events << QStringLiteral("item %1 %2").arg(AEntry).arg(static_cast<int>(AKind));
    Items.push_back(TItem{AKind, AJson, AEntry});
  }
  bool HasTile(qint64 AIndex) override { return AIndex >= 0 && AIndex < TileCount; }
  bool BeginTile(qint64 AIndex, int AWidth, int AHeight, QString* AWhy) override {
    Events << QStringLiteral("tile %1 %2x%3").arg(AIndex).arg(AWidth).arg(AHeight);
    if (QSize(AWidth, AHeight) != TileSize) {
      *AWhy = QStringLiteral("%1 x %2 does not match the tile").arg(AWidth).arg(AHeight);
      return false;
    }
    FTile = QImage(TileSize, QImage::Format_ARGB32);
    FTile.fill(0);
    return true;
  }
  void TileRow(int AY, const quint32* APixels) override {
    std::memcpy(FTile.scanLine(AY), APixels, static_cast<size_t>(FTile.width()) * 4);
  }
  void EndTile(qint64 AIndex, bool AComplete) override {
    Events << QStringLiteral("end %1 %2").arg(AIndex).arg(AComplete ? "whole" : "dropped");
    if (AComplete) Tiles[AIndex] = FTile;
  }

  qint64 TileCount = 4;
  QSize TileSize{3, 2};
  QStringList Reports;
  QStringList Events;
  std::vector<TItem> Items;
  std::map<qint64, QImage> Tiles;

 private:
  QImage FTile;
};

QString StringMember(const QString& AJson, const char* AKey) {
  const auto parsed = sketra::json::Parse(AJson);
  if (!parsed || !parsed.Value->IsObject()) return QStringLiteral("<not an object>");
  for (const auto& member : parsed.Value->AsObject())
    if (member.first.compare(QLatin1String(AKey), Qt::CaseInsensitive) == 0 && member.second.IsString())
      return member.second.AsString();
  return QStringLiteral("<absent>");
}

QByteArray FileBytes(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

struct TEntry {
  QString Name;
  QByteArray Data;
  bool SymLink = false;
};

std::vector<TEntry> EntriesOf(const QString& AArchive) {
  std::vector<TEntry> out;
  TZipArchive zip;
  EXPECT_TRUE(zip.OpenForRead(AArchive));
  for (qint64 n = 0; n < zip.EntryCount(); ++n) {
    const auto info = zip.Entry(n);
    const auto data = zip.ReadEntry(n, 1 << 20);
    if (info && data) out.push_back(TEntry{info->Name, *data});
  }
  return out;
}

// Any names, links included: what a hostile archive may hold.
void WriteRawArchive(const QString& AFileName, const std::vector<TEntry>& AEntries) {
  int code = 0;
  zip_t* za = zip_open(QFile::encodeName(AFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(za, nullptr);
  for (const auto& e : AEntries) {
    void* copy = std::malloc(static_cast<size_t>(e.Data.size()) + 1);
    std::memcpy(copy, e.Data.constData(), static_cast<size_t>(e.Data.size()));
    zip_source_t* source = zip_source_buffer(za, copy, static_cast<zip_uint64_t>(e.Data.size()), 1);
    const zip_int64_t index = zip_file_add(za, e.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << e.Name.toStdString();
    if (e.SymLink)
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  ASSERT_EQ(zip_close(za), 0);
}

// Makes an entry state a size other than what it inflates to, in its local header and in the central
// directory, as a crafted archive does.
void DeclareSize(const QString& AArchive, const QByteArray& AName, quint32 ASize) {
  QFile file(AArchive);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  int patched = 0;
  const auto put32 = [&bytes](qsizetype AAt, quint32 AValue) {
    for (int i = 0; i < 4; ++i) bytes[AAt + i] = static_cast<char>((AValue >> (8 * i)) & 0xFF);
  };
  const auto get16 = [&bytes](qsizetype AAt) {
    return static_cast<int>(static_cast<uchar>(bytes[AAt])) | static_cast<uchar>(bytes[AAt + 1]) << 8;
  };
  for (qsizetype at = 0; at + 46 <= bytes.size(); ++at) {
    if (bytes.mid(at, 4) == QByteArray("PK\3\4", 4) && bytes.mid(at + 30, get16(at + 26)) == AName) {
      put32(at + 22, ASize);
      ++patched;
    } else if (bytes.mid(at, 4) == QByteArray("PK\1\2", 4) && bytes.mid(at + 46, get16(at + 28)) == AName) {
      put32(at + 24, ASize);
      ++patched;
    }
  }
  ASSERT_EQ(patched, 2) << AName.toStdString();
  ASSERT_TRUE(file.seek(0));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// An item's JSON of exactly ASize bytes.
QByteArray PaddedItem(qsizetype ASize) {
  QByteArray json = "{\"Left\":1,\"Pad\":\"";
  json += QByteArray(ASize - json.size() - 2, 'x');
  return json + "\"}";
}

QImage Ink(QSize ASize) {
  QImage ink(ASize, QImage::Format_ARGB32);
  for (int y = 0; y < ink.height(); ++y)
    for (int x = 0; x < ink.width(); ++x)
      ink.setPixel(x, y, 0xFF000000u | static_cast<quint32>(x * 40503 + y * 977));
  return ink;
}

class SheetArchiveReaderWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FOut = FDir.filePath(QStringLiteral("out")) + QLatin1Char('/');
    FProject = FDir.filePath(QStringLiteral("project")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(FOut));
    ASSERT_TRUE(QDir().mkpath(FProject));
  }
  QStringList ProjectFiles() const {
    return QDir(FProject).entryList(
        QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  QTemporaryDir FDir;
  QString FOut, FProject;
};

TEST_F(SheetArchiveReaderWriter, ItemsAPictureAVoiceNoteAndATileGoRoundWithoutASheet) {
  ASSERT_TRUE(QDir().mkpath(FDir.filePath(QStringLiteral("elsewhere"))));
  const QString picture = FDir.filePath(QStringLiteral("elsewhere/shot.png"));
  ASSERT_TRUE(Ink(QSize(6, 4)).save(picture, "PNG"));
  const QByteArray pictureBytes = FileBytes(picture);
  const QString stored =
      QString::fromLatin1(QCryptographicHash::hash(pictureBytes, QCryptographicHash::Md5).toHex()) +
      QStringLiteral(".png");
  const QImage ink = Ink(QSize(3, 2));
  const QString archive = FOut + QStringLiteral("9.zip");

  TSheetArchiveWriter writer;
  ASSERT_TRUE(writer.Open(archive));
  EXPECT_EQ(writer.Folder(), FOut);
  writer.AddPenStyle(QStringLiteral("{\"PenColor\":2}"));
  writer.AddItem(0, DS_Rectangle, QStringLiteral("{\"Left\":1,\"Top\":2,\"Right\":30,\"Bottom\":40}"),
                 std::nullopt);
  QString copiedTo;
  const auto pictureName = writer.AddPicture(picture, &copiedTo);
  EXPECT_EQ(pictureName, stored);
  EXPECT_EQ(copiedTo, FOut + stored);
  writer.AddItem(1, DS_Picture, QStringLiteral("{\"FileName\":\"%1\",\"Left\":0}").arg(picture), pictureName);
  const QString voice = writer.AddVoice(2, [](const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::WriteOnly) && file.write("AMR sound") == 9;
  });
  EXPECT_EQ(voice, QStringLiteral("2.audio"));
  writer.AddItem(2, DS_Audio, QStringLiteral("{\"filename\":\"/somewhere/old.audio\",\"Left\":5}"), voice);
  writer.AddTile(1, ink.width(), ink.height(), [&ink](int AY, quint32* APixels) {
    std::memcpy(APixels, ink.constScanLine(AY), static_cast<size_t>(ink.width()) * 4);
  });
  ASSERT_TRUE(writer.Close());

  const auto entries = EntriesOf(archive);
  QStringList names;
  for (const auto& e : entries) names << e.Name;
  EXPECT_EQ(names, (QStringList{"version", "config.json", "1_7.json", stored, "2_14.json", "2.audio",
                                "3_13.json", "1.linebuf"}));
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0].Data, TSheetArchiveLayout::VersionMarkBytes());
  EXPECT_EQ(entries[3].Data, pictureBytes);
  // Media are named by bare file name inside the archive.
  EXPECT_EQ(StringMember(QString::fromUtf8(entries[4].Data), "FileName"), stored);
  EXPECT_EQ(StringMember(QString::fromUtf8(entries[6].Data), "FileName"), QStringLiteral("2.audio"));
  EXPECT_EQ(entries[5].Data, QByteArray("AMR sound"));
  EXPECT_EQ(entries[7].Data, sketra::bmp::EncodeBmp32(ink));
  // The sound was only passing through the folder; the picture's copy stays for the item.
  EXPECT_FALSE(QFileInfo::exists(FOut + voice));
  EXPECT_EQ(FileBytes(FOut + stored), pictureBytes);

  TRecordingSink sink;
  TSheetArchiveReader(FProject, 4).Read(archive, sink);
  EXPECT_TRUE(sink.Reports.isEmpty()) << sink.Reports.join('\n').toStdString();
  EXPECT_EQ(sink.Events, (QStringList{"pen {\"PenColor\":2}", "item 1_7.json 7", "item 2_14.json 14",
                                      "item 3_13.json 13", "tile 1 3x2", "end 1 whole"}));
  ASSERT_EQ(sink.Items.size(), 3u);
  EXPECT_EQ(sink.Items[0].Kind, DS_Rectangle);
  EXPECT_EQ(StringMember(sink.Items[1].Json, "FileName"), FProject + stored);
  EXPECT_EQ(StringMember(sink.Items[2].Json, "FileName"), FProject + voice);
  // The media are in the folder before any item arrives.
  EXPECT_EQ(ProjectFiles(), (QStringList{"2.audio", stored}));
  EXPECT_EQ(FileBytes(FProject + stored), pictureBytes);
  EXPECT_EQ(FileBytes(FProject + voice), QByteArray("AMR sound"));
  ASSERT_EQ(sink.Tiles.count(1), 1u);
  EXPECT_EQ(sink.Tiles[1], ink);
}

TEST_F(SheetArchiveReaderWriter, HostileEntriesReachTheSinkAsReportLinesNotAsFiles) {
  const QString secret = FDir.filePath(QStringLiteral("secret.txt"));
  {
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
  }
  ASSERT_TRUE(QFile::link(secret, FProject + QStringLiteral("taken.png")));
  ASSERT_TRUE(QDir().mkpath(FProject + QStringLiteral("folder.png")));
  const QString archive = FOut + QStringLiteral("9.zip");
  WriteRawArchive(archive,
                  {{"version", TSheetArchiveLayout::VersionMarkBytes()},
                   {"../evil.png", "x"},
                   {"sub/dir.png", "x"},
                   {"12.zip", "another sheet"},
                   {"Paper.INI", "[x]"},
                   {"link.png", "../secret.txt", true},
                   {"taken.png", "over a link"},
                   {"folder.png", "over a folder"},
                   {"2.linebuf", QByteArray(5000, 'x')},
                   {"fine.png", "data"},
                   {"1_14.json", "{\"FileName\":\"../../secret.txt\",\"Left\":0}"},
                   {"2_7.json", "{\"Left\":1}"},
                   {"3_6.json", "{}"},
                   {"4_7.json", "[1,2]"},
                   {"9.linebuf", sketra::bmp::EncodeBmp32(Ink(QSize(3, 2)))},
                   {"0.linebuf", sketra::bmp::EncodeBmp32(Ink(QSize(5, 5)))},
                   {"3.linebuf", sketra::bmp::EncodeBmp32(Ink(QSize(3, 2))).left(130)}});  // cut in a row
  TRecordingSink sink;
  TSheetArchiveReader(FProject, 4).Read(archive, sink);
  ASSERT_EQ(sink.Reports.size(), 14) << sink.Reports.join('\n').toStdString();
  EXPECT_EQ(sink.Reports.mid(0, 13),
            (QStringList{
                "entry 1 \"../evil.png\" is not a plain bare file name, skipped",
                "entry 2 \"sub/dir.png\" is not a plain bare file name, skipped",
                "entry \"12.zip\" would replace a program file, skipped",
                "entry \"Paper.INI\" would replace a program file, skipped",
                "entry 5 \"link.png\" is not a plain bare file name, skipped",
                "entry \"taken.png\" would replace a link or folder, skipped",
                "entry \"folder.png\" would replace a link or folder, skipped",
                "entry \"2.linebuf\" declares 5000 bytes, over the limit, skipped",
                "1_14.json: file name ../../secret.txt leaves the project folder, refused",
                "3_6.json: no item kind, skipped",
                "4_7.json: not a JSON object, skipped",
                "9.linebuf: no tile of the picture has that index, skipped",
                "0.linebuf: 5 x 5 does not match the tile, skipped",
            }))
      << sink.Reports.join('\n').toStdString();
  // A tile cut short is dropped whole; the reason is the BMP reader's.
  EXPECT_TRUE(sink.Reports[13].startsWith(QStringLiteral("3.linebuf: ")) &&
              sink.Reports[13].endsWith(QStringLiteral(", skipped")))
      << sink.Reports[13].toStdString();
  EXPECT_EQ(sink.Events, (QStringList{"item 1_14.json 14", "item 2_7.json 7", "tile 0 5x5", "end 0 dropped",
                                      "tile 3 3x2", "end 3 dropped"}));
  ASSERT_EQ(sink.Items.size(), 2u);
  EXPECT_EQ(StringMember(sink.Items[0].Json, "FileName"), QString());
  EXPECT_TRUE(sink.Tiles.empty());
  EXPECT_EQ(ProjectFiles(), (QStringList{"fine.png", "folder.png", "taken.png"}));
  EXPECT_TRUE(QFileInfo(FProject + QStringLiteral("taken.png")).isSymLink());
  EXPECT_EQ(FileBytes(secret), QByteArray("keep"));
  EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("evil.png"))));
  EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("evil.png")));
}

TEST_F(SheetArchiveReaderWriter, WithoutTheVersionMarkFirstTheFirstEntryAndAllInkAreLeftOut) {
  const QString archive = FOut + QStringLiteral("9.zip");
  WriteRawArchive(archive, {{"1_7.json", "{\"Left\":1}"},
                            {"version", TSheetArchiveLayout::VersionMarkBytes()},
                            {"0.linebuf", sketra::bmp::EncodeBmp32(Ink(QSize(3, 2)))},
                            {"config.json", "{\"PenColor\":1}"},
                            {"2_7.json", "{\"Left\":2}"}});
  TRecordingSink sink;
  TSheetArchiveReader(FProject, 4).Read(archive, sink);
  EXPECT_TRUE(sink.Reports.isEmpty()) << sink.Reports.join('\n').toStdString();
  EXPECT_EQ(sink.Events, (QStringList{"pen {\"PenColor\":1}", "item 2_7.json 7"}));
}

struct TCeilingCase {
  const char* Name;
  QByteArray Entry;
  qsizetype Size;
  std::optional<quint32> Declared;  // what the entry claims, when it lies
  QString Report;
};

void PrintTo(const TCeilingCase& c, std::ostream* os) {
  *os << c.Name;
}

class SmallEntryCeiling : public SheetArchiveReaderWriter,
                          public ::testing::WithParamInterface<TCeilingCase> {};

// JSON entries are held in memory until the items are made: one that is too big is never read whole,
// whatever it declares.
TEST_P(SmallEntryCeiling, IsRefusedAndReadNoFurtherThanTheCeiling) {
  const TCeilingCase& c = GetParam();
  const QString archive = FOut + QStringLiteral("9.zip");
  WriteRawArchive(archive, {{"version", TSheetArchiveLayout::VersionMarkBytes()},
                            {c.Entry, PaddedItem(c.Size)},
                            {"2_7.json", "{\"Left\":2}"}});
  if (c.Declared) DeclareSize(archive, c.Entry, *c.Declared);
  TRecordingSink sink;
  TSheetArchiveReader reader(FProject, 4);
  reader.Read(archive, sink);
  EXPECT_EQ(sink.Reports, QStringList{c.Report});
  EXPECT_EQ(sink.Events, QStringList{"item 2_7.json 7"});
  EXPECT_LE(reader.BytesRead(), TSheetArchiveLayout::kMaxSmallEntry + 4 + 11);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SmallEntryCeiling,
    ::testing::Values(TCeilingCase{"ItemOverTheLimit",
                                   "1_7.json",
                                   2 * 1024 * 1024,
                                   {},
                                   "entry \"1_7.json\" declares 2097152 bytes, over the limit, skipped"},
                      TCeilingCase{"PenStyleOverTheLimit",
                                   "config.json",
                                   1024 * 1024 + 1,
                                   {},
                                   "entry \"config.json\" declares 1048577 bytes, over the limit, skipped"},
                      TCeilingCase{"ItemDeclaringLess", "1_7.json", 64 * 1024 * 1024, 300,
                                   "entry \"1_7.json\" cannot be read: entry larger than 1048576 bytes"},
                      TCeilingCase{"PenStyleDeclaringLess", "config.json", 3 * 1024 * 1024, 20,
                                   "entry \"config.json\" cannot be read: entry larger than 1048576 bytes"}),
    [](const ::testing::TestParamInfo<TCeilingCase>& info) { return std::string(info.param.Name); });

TEST_F(SheetArchiveReaderWriter, JsonHeldAtOnceStaysWithinTheArchivesCeiling) {
  const QString archive = FOut + QStringLiteral("9.zip");
  constexpr qint64 kEach = TSheetArchiveLayout::kMaxSmallEntry;
  const qint64 fit = TSheetArchiveLayout::kMaxSmallTotal / kEach;
  std::vector<TEntry> entries{{"version", TSheetArchiveLayout::VersionMarkBytes()}};
  // Items of a kind no sheet stores are held like any other but cost no parsing.
  for (qint64 n = 1; n <= fit; ++n)
    entries.push_back({QStringLiteral("%1_99.json").arg(n), PaddedItem(n == 1 ? kEach - 4 : kEach)});
  entries.push_back({QStringLiteral("%1_7.json").arg(fit + 1), "{\"Left\":1}"});
  WriteRawArchive(archive, entries);
  TRecordingSink sink;
  TSheetArchiveReader reader(FProject, 4);
  reader.Read(archive, sink);
  EXPECT_EQ(reader.SmallBytesHeld(), TSheetArchiveLayout::kMaxSmallTotal);
  ASSERT_EQ(sink.Reports.size(), fit + 1);
  EXPECT_EQ(
      sink.Reports[0],
      QStringLiteral("entry \"%1_7.json\" would pass the 67108864 bytes of JSON an archive may hold, skipped")
          .arg(fit + 1));
  EXPECT_TRUE(sink.Events.isEmpty());
}

// What the reader would skip the writer does not store: an archive that holds an entry, a sum of JSON
// or a count of entries past the reader's limits is refused whole, with a reason for the user, and
// leaves no file; one at the limits is written and read back whole.
TEST_F(SheetArchiveReaderWriter, WhatTheReaderWouldSkipTheWriterRefuses) {
  constexpr qint64 kEach = TSheetArchiveLayout::kMaxSmallEntry;
  // The version mark and an empty pen style lead every archive.
  const qint64 lead = 4 + 2;
  const qint64 fit = (TSheetArchiveLayout::kMaxSmallTotal - lead) / kEach;
  struct TCase {
    const char* Name;
    std::vector<qint64> Items;  // the size of each item's JSON
    QString Reason;             // empty: written
  };
  const TCase cases[] = {
      {"an item at the limit", {kEach}, QString()},
      {"an item one byte over", {100, kEach + 1}, QStringLiteral("第2个标注太大，无法保存")},
      {"JSON up to the sum", std::vector<qint64>(static_cast<size_t>(fit), kEach), QString()},
      {"JSON past the sum", std::vector<qint64>(static_cast<size_t>(fit + 1), kEach),
       QStringLiteral("硫酸纸上的标注太多，无法保存")},
      {"entries past the count",
       std::vector<qint64>(static_cast<size_t>(TSheetArchiveLayout::kMaxEntries - 1), 20),
       QStringLiteral("硫酸纸上的标注太多，无法保存")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString archive = FOut + QStringLiteral("5.zip");
    QFile::remove(archive);
    TSheetArchiveWriter writer;
    ASSERT_TRUE(writer.Open(archive));
    writer.AddPenStyle(QStringLiteral("{}"));
    for (size_t i = 0; i < c.Items.size(); ++i)
      writer.AddItem(static_cast<int>(i), DS_Rectangle, QString::fromLatin1(PaddedItem(c.Items[i])),
                     std::nullopt);
    EXPECT_EQ(writer.Close(), c.Reason.isEmpty());
    EXPECT_EQ(writer.FailReason(), c.Reason);
    if (!c.Reason.isEmpty()) {
      EXPECT_FALSE(QFileInfo::exists(archive));
      continue;
    }
    TRecordingSink sink;
    TSheetArchiveReader reader(FProject, 4);
    reader.Read(archive, sink);
    EXPECT_TRUE(sink.Reports.isEmpty()) << sink.Reports.value(0).toStdString();
    EXPECT_EQ(sink.Items.size(), c.Items.size());
  }
}

struct TFileNameCase {
  const char* Name;
  QByteArray Json;
  QString Report;  // empty: the name is taken
  QString FileName;
};

void PrintTo(const TFileNameCase& c, std::ostream* os) {
  *os << c.Name;
}

class FileNameField : public SheetArchiveReaderWriter, public ::testing::WithParamInterface<TFileNameCase> {};

// Whatever is not a bare name as a string would be read from wherever the program runs.
TEST_P(FileNameField, ReachesTheSinkJoinedToTheFolderOrEmptyWithAReportLine) {
  const TFileNameCase& c = GetParam();
  const QString archive = FOut + QStringLiteral("9.zip");
  WriteRawArchive(archive, {{"version", TSheetArchiveLayout::VersionMarkBytes()}, {"1_14.json", c.Json}});
  TRecordingSink sink;
  TSheetArchiveReader(FProject, 4).Read(archive, sink);
  EXPECT_EQ(sink.Reports, c.Report.isEmpty() ? QStringList() : QStringList{c.Report});
  ASSERT_EQ(sink.Items.size(), 1u);
  const QString expected = c.FileName.isEmpty() ? QString() : FProject + c.FileName;
  EXPECT_EQ(StringMember(sink.Items[0].Json, "FileName"), expected) << sink.Items[0].Json.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileNameField,
    ::testing::Values(
        TFileNameCase{"Bare", R"({"FileName":"a.png"})", {}, "a.png"},
        TFileNameCase{"Empty", R"({"FileName":""})", {}, {}},
        TFileNameCase{"Parent",
                      R"({"filename":"../a.png"})",
                      "1_14.json: file name ../a.png leaves the project folder, refused",
                      {}},
        TFileNameCase{"Number", R"({"filename":5})", "1_14.json: file name 5 is not a string, refused", {}},
        TFileNameCase{
            "Fraction", R"({"FILENAME":1.5})", "1_14.json: file name 1.5 is not a string, refused", {}},
        TFileNameCase{
            "Boolean", R"({"FileName":true})", "1_14.json: file name true is not a string, refused", {}},
        TFileNameCase{"List",
                      R"({"fileName":["a.png"]})",
                      "1_14.json: file name [\"a.png\"] is not a string, refused",
                      {}},
        TFileNameCase{"Object",
                      R"({"FileName":{"a":1}})",
                      "1_14.json: file name {\"a\":1} is not a string, refused",
                      {}}),
    [](const ::testing::TestParamInfo<TFileNameCase>& info) { return std::string(info.param.Name); });

TEST_F(SheetArchiveReaderWriter, AnArchiveThatCannotBeOpenedIsOneReportLine) {
  const QString archive = FOut + QStringLiteral("9.zip");
  {
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK\3\4 not a zip");
  }
  TRecordingSink sink;
  TSheetArchiveReader(FProject, 4).Read(archive, sink);
  ASSERT_EQ(sink.Reports.size(), 1);
  EXPECT_TRUE(sink.Reports[0].startsWith(QStringLiteral("archive cannot be opened: ")))
      << sink.Reports[0].toStdString();
  EXPECT_TRUE(sink.Events.isEmpty());
  EXPECT_TRUE(ProjectFiles().isEmpty());
}

}  // namespace

TEST(ZipArchiveWrite, ClearsWhatACutWriteOfTheSameArchiveLeftAndNothingElse) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("12.zip"));
  auto touch = [&](const QString& AName, const QByteArray& AData) {
    QFile f(dir.filePath(AName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
  };
  // What a killed write leaves: the part file and the zip library's temporary beside it.
  touch(QStringLiteral("12.zip.part"), "half an archive");
  touch(QStringLiteral("12.zip.part.a1B2c3"), "half an archive");
  // Names that only look alike stay: another archive's temporary, a user's file.
  touch(QStringLiteral("13.zip.part.a1B2c3"), "another sheet");
  touch(QStringLiteral("12.zip.part.notes"), "kept");
  touch(QStringLiteral("12.zip.part.a1B2c3d"), "kept");

  TZipArchive zip;
  ASSERT_TRUE(zip.OpenForWrite(target));
  ASSERT_TRUE(zip.AddEntry(QStringLiteral("version"), QByteArray("\x02\0\0\0", 4)));
  ASSERT_TRUE(zip.Close());

  QStringList left = QDir(dir.path()).entryList(QDir::Files);
  left.sort();
  EXPECT_EQ(left, (QStringList{QStringLiteral("12.zip"), QStringLiteral("12.zip.part.a1B2c3d"),
                               QStringLiteral("12.zip.part.notes"), QStringLiteral("13.zip.part.a1B2c3")}));
  TZipArchive back;
  ASSERT_TRUE(back.OpenForRead(target));
  EXPECT_EQ(back.EntryCount(), 1);
}
