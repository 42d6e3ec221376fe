#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "MarkupSample.h"
#include "canvas/TMarkupExport.h"
#include "canvas/TMarkupTable.h"
#include "tests/common/PdfReadBack.h"

using namespace pdf_read_back;

namespace {

// A reader for what RFC 4180 allows, written apart from the writer: quoted fields with doubled quotes
// and line breaks inside, CRLF between records.
std::vector<QStringList> ReadCsv(const QString& AText) {
  std::vector<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false, fieldStarted = false;
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const QChar c = AText[i];
    if (quoted) {
      if (c == QLatin1Char('"')) {
        if (i + 1 < AText.size() && AText[i + 1] == QLatin1Char('"')) {
          field += c;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
    } else if (c == QLatin1Char('"') && !fieldStarted) {
      quoted = fieldStarted = true;
    } else if (c == QLatin1Char(',')) {
      record << field;
      field.clear();
      fieldStarted = false;
    } else if (c == QLatin1Char('\r') && i + 1 < AText.size() && AText[i + 1] == QLatin1Char('\n')) {
      record << field;
      records.push_back(record);
      record.clear();
      field.clear();
      fieldStarted = false;
      ++i;
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  EXPECT_FALSE(quoted) << "unterminated quoted field";
  EXPECT_TRUE(record.isEmpty() && field.isEmpty()) << "last record without CRLF";
  return records;
}

// Every expected item appears exactly once among the records, with its sheet, author, kind and text;
// the records are numbered 1, 2, ... in order.
void ExpectEveryItemOnce(const std::vector<TExpectedMarkup>& AExpected,
                         const std::vector<QStringList>& ARecords) {
  ASSERT_EQ(ARecords.size(), AExpected.size() + 1);
  EXPECT_EQ(ARecords[0], MarkupCsvHeader());
  std::vector<bool> used(ARecords.size(), false);
  for (const TExpectedMarkup& e : AExpected) {
    int found = 0;
    for (size_t r = 1; r < ARecords.size(); ++r) {
      const QStringList& f = ARecords[r];
      ASSERT_EQ(f.size(), MarkupCsvHeader().size());
      EXPECT_EQ(f[0], QString::number(r));
      if (!used[r] && f[1] == e.Sheet && f[3] == e.Author && f[5] == e.Kind && f[6] == e.Text &&
          f[7] == (e.VoiceSeconds >= 0 ? QString::number(e.VoiceSeconds) : QString())) {
        used[r] = true;
        ++found;
        break;
      }
    }
    EXPECT_EQ(found, 1) << e.Sheet.toStdString() << " / " << e.Kind.toStdString() << " / "
                        << e.Text.toStdString();
  }
}

TEST(MarkupTable, OneRowPerItemWithSheetAuthorKindTextAndVoice) {
  TMarkupSample sample;
  TMarkupTable table;
  table.Build(sample.Sheets());
  ASSERT_EQ(table.Rows().size(), sample.Expected.size());
  for (size_t i = 0; i < table.Rows().size(); ++i) {
    const TMarkupRow& row = table.Rows()[i];
    const TExpectedMarkup& e = sample.Expected[i];
    EXPECT_EQ(row.SheetName, e.Sheet);
    EXPECT_EQ(row.Author, e.Author);
    EXPECT_EQ(MarkupKindCaption(row.Kind), e.Kind);
    EXPECT_EQ(row.Text, e.Text);
    EXPECT_EQ(row.VoiceSeconds, e.VoiceSeconds);
  }
  const TMarkupRow& rect = table.Rows()[3];
  EXPECT_EQ(rect.Position, QRectF(30, 60, 60, 60));
  EXPECT_EQ(rect.SheetColor, 0x5000FF00u);
  EXPECT_EQ(rect.AuthorID, 7);
  EXPECT_EQ(table.Authors(), (QStringList{QStringLiteral("张三"), QStringLiteral("bob")}));
}

TEST(MarkupTable, AStrokeWithoutPointsHasNoRow) {
  TMarkupSample sample;
  T2DDrawObjectItem* empty = sample.Mine->CreateDrawObject(DS_AffineLine);
  empty->SetLocation(TFloatRect{5, 5, 50, 50});
  TMarkupTable table;
  table.Build(sample.Sheets());
  ASSERT_EQ(table.Rows().size(), sample.Expected.size());
  for (const TMarkupRow& row : table.Rows()) EXPECT_NE(row.Item, empty);
}

TEST(MarkupTable, HiddenSheetsStayListedAndMarked) {
  TMarkupSample sample;
  sample.Theirs->SetVisible(false);
  TMarkupTable table;
  table.Build(sample.Sheets());
  ASSERT_EQ(table.Rows().size(), sample.Expected.size());
  for (const TMarkupRow& row : table.Rows()) EXPECT_EQ(row.SheetVisible, row.Sheet == sample.Mine);
}

TEST(MarkupTable, FiltersBySheetAuthorAndKind) {
  TMarkupSample sample;
  TMarkupTable table;
  table.Build(sample.Sheets());
  struct TCase {
    TMarkupFilter Filter;
    size_t Rows;
  };
  TMarkupFilter bySheet;
  bySheet.BySheet = true;
  bySheet.PaperID = 22;
  TMarkupFilter byAuthor;
  byAuthor.Author = QStringLiteral("张三");
  TMarkupFilter byKind;
  byKind.ByKind = true;
  byKind.Kind = TMarkupKind::Voice;
  TMarkupFilter both = byAuthor;
  both.ByKind = true;
  both.Kind = TMarkupKind::Callout;
  TMarkupFilter none;
  none.Author = QStringLiteral("nobody");
  for (const TCase& c : {TCase{TMarkupFilter{}, 14}, TCase{bySheet, 6}, TCase{byAuthor, 8}, TCase{byKind, 2},
                         TCase{both, 1}, TCase{none, 0}}) {
    const std::vector<TMarkupRow> rows = table.View(c.Filter, TMarkupColumn::Sheet, true);
    EXPECT_EQ(rows.size(), c.Rows);
    for (const TMarkupRow& row : rows) EXPECT_TRUE(c.Filter.Accepts(row));
  }
}

TEST(MarkupTable, SortsByEveryColumnBothWays) {
  TMarkupSample sample;
  TMarkupTable table;
  table.Build(sample.Sheets());
  for (TMarkupColumn column : {TMarkupColumn::Sheet, TMarkupColumn::Author, TMarkupColumn::Kind,
                               TMarkupColumn::Text, TMarkupColumn::Voice, TMarkupColumn::Position}) {
    for (bool ascending : {true, false}) {
      const std::vector<TMarkupRow> rows = table.View({}, column, ascending);
      ASSERT_EQ(rows.size(), table.Rows().size());
      for (size_t i = 1; i < rows.size(); ++i) {
        const int c = CompareMarkupRows(rows[i - 1], rows[i], column);
        EXPECT_TRUE(ascending ? c <= 0 : c >= 0) << static_cast<int>(column) << " at " << i;
      }
    }
  }
  // Sheets group together (which name comes first is the locale's collation); the kind order follows
  // the list of kinds.
  const std::vector<TMarkupRow> bySheet = table.View({}, TMarkupColumn::Sheet, true);
  int changes = 0;
  for (size_t i = 1; i < bySheet.size(); ++i) changes += bySheet[i].Sheet != bySheet[i - 1].Sheet ? 1 : 0;
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(table.View({}, TMarkupColumn::Kind, true).front().Kind, TMarkupKind::Pen);
  EXPECT_EQ(table.View({}, TMarkupColumn::Voice, false).front().VoiceSeconds, 5);
}

TEST(MarkupCsv, QuotesOnlyWhatNeedsIt) {
  struct TCase {
    QStringList Fields;
    QString Record;
  };
  for (const TCase& c : {
           TCase{{"a", "b"}, "a,b\r\n"},
           TCase{{"a,b", "c"}, "\"a,b\",c\r\n"},
           TCase{{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
           TCase{{"two\nlines", ""}, "\"two\nlines\",\r\n"},
           TCase{{"cr\r"}, "\"cr\r\"\r\n"},
           TCase{{"中文", " lead"}, "中文, lead\r\n"},
       }) {
    EXPECT_EQ(MarkupCsvRecord(c.Fields), c.Record);
    const std::vector<QStringList> back = ReadCsv(c.Record);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], c.Fields);
  }
}

TEST(MarkupCsv, TextsThatLookLikeFormulasStayText) {
  for (const auto& [text, cell] : std::vector<std::pair<QString, QString>>{
           {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"},
           {"+1", "'+1"},
           {"-3 mm", "'-3 mm"},
           {"@SUM(A1)", "'@SUM(A1)"},
           {"\tcmd", "'\tcmd"},
           {"a = b", "a = b"},
           {"", ""},
           {"'quoted", "'quoted"},
       }) {
    EXPECT_EQ(SpreadsheetText(text), cell) << text.toStdString();
  }
  TMarkupRow row;
  row.SheetName = QStringLiteral("=1+1");
  row.Author = QStringLiteral("@me");
  row.Text = QStringLiteral("-x");
  row.Position = QRectF(-20, -10, 5, 5);
  const QStringList fields = MarkupCsvFields(row, 1);
  EXPECT_EQ(fields[0], QStringLiteral("1"));
  EXPECT_EQ(fields[1], QStringLiteral("'=1+1"));
  EXPECT_EQ(fields[3], QStringLiteral("'@me"));
  EXPECT_EQ(fields[6], QStringLiteral("'-x"));
  // Numbers are the program's own: a negative position stays a number.
  EXPECT_EQ(fields[8], QStringLiteral("-20"));
}

TEST(MarkupCsv, WritesBomAndEveryItemOnceReadBack) {
  TMarkupSample sample;
  TMarkupTable table;
  table.Build(sample.Sheets());
  const QString out = sample.Dir.filePath(QStringLiteral("list.csv"));
  const TExportResult r = WriteMarkupCsv(table.Rows(), out);
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  ExpectEveryItemOnce(sample.Expected, ReadCsv(QString::fromUtf8(bytes.mid(3))));

  // And Python's csv module, as a spreadsheet-minded reader would.
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) GTEST_SKIP() << "python3 not installed";
  QProcess p;
  p.start(python, {QStringLiteral("-c"),
                   QStringLiteral("import csv,json,sys\n"
                                  "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                  "  json.dump(list(csv.reader(f)), sys.stdout)\n"),
                   out});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  std::vector<QStringList> records;
  for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
    QStringList fields;
    for (const QJsonValue& f : v.toArray()) fields << f.toString();
    records.push_back(fields);
  }
  ExpectEveryItemOnce(sample.Expected, records);
}

TEST(MarkupExport, UnwritableTargetFailsClearlyAndLeavesNothing) {
  TMarkupSample sample;
  TMarkupTable table;
  table.Build(sample.Sheets());
  const QString missing = sample.Dir.filePath(QStringLiteral("no/such/folder/list.csv"));
  TExportResult r = WriteMarkupCsv(table.Rows(), missing);
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Error.contains(QStringLiteral("list.csv"))) << r.Error.toStdString();
  EXPECT_FALSE(QFile::exists(missing));
  const QImage image = RenderPanelImage(*sample.Panel);
  EXPECT_FALSE(WriteImagePng(image, sample.Dir.filePath(QStringLiteral("no/x.png"))).Ok);
  EXPECT_FALSE(WriteMarkupPdf(image, table.Rows(), sample.Dir.filePath(QStringLiteral("no/x.pdf"))).Ok);

  // A cancelled export keeps the file that was there and leaves no temporary beside it.
  const QString existing = sample.Dir.filePath(QStringLiteral("old.pdf"));
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  r = WriteMarkupPdf(image, table.Rows(), existing, {}, [](int ADone, int) { return ADone < 3; });
  EXPECT_FALSE(r.Ok);
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old"));
  EXPECT_EQ(
      QDir(sample.Dir.path()).entryList({QStringLiteral("old.pdf*")}, QDir::Files | QDir::Hidden).size(), 1);
}

int PdfPages(const QString& APdf) {
  QProcess p;
  p.start(Tool("pdfinfo"), {APdf});
  EXPECT_TRUE(p.waitForFinished(30000));
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

// The picture on the first page, scaled to the PNG's size, differs from the PNG by little on average.
void ExpectFirstPageMatches(const QString& APdf, const QImage& APng, const QString& AFolder) {
  const std::vector<QImage> pages = PdfPageImages(APdf, AFolder, 60, 1, 1);
  ASSERT_EQ(pages.size(), 1u);
  const QImage& page = pages[0];
  const QRect where = PictureOnFirstPage(page);
  ASSERT_GT(where.width(), 0);
  const QImage shown = page.copy(where).scaled(APng.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage png = APng.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      const QRgb a = png.pixel(x, y), b = shown.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  const double mean = sum / (3.0 * png.width() * png.height());
  EXPECT_LT(mean, 12.0) << "mean channel difference";
}

TEST(MarkupExport, PngAtFullSizeAndPdfWithPictureThenTable) {
  if (Tool("pdfinfo").isEmpty() || Tool("pdftoppm").isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
  TMarkupSample sample;
  TMarkupTable table;
  table.Build(sample.Sheets());
  const QImage image = RenderPanelImage(*sample.Panel);
  const QString png = sample.Dir.filePath(QStringLiteral("view.png"));
  ASSERT_TRUE(WriteImagePng(image, png).Ok);
  const QImage read(png);
  ASSERT_EQ(read.size(), QSize(400, 300));
  // The rectangle of 张三's sheet is drawn where it lies, over the washed picture.
  EXPECT_NE(read.pixel(30, 90), read.pixel(60, 90));

  const QString pdf = sample.Dir.filePath(QStringLiteral("list.pdf"));
  int calls = 0;
  const TExportResult r = WriteMarkupPdf(image, table.Rows(), pdf, {}, [&](int ADone, int ATotal) {
    ++calls;
    EXPECT_LE(ADone, ATotal);
    return true;
  });
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_EQ(calls, 15);
  EXPECT_EQ(r.Pages, 2);
  EXPECT_EQ(PdfPages(pdf), 2);
  QTemporaryDir pages;
  ExpectFirstPageMatches(pdf, NumberedImage(read, table.Rows()), pages.path());

  // A long list runs over several pages, each counted.
  TMarkupSample big;
  for (int i = 0; i < 80; ++i)
    big.Add(big.Mine, DS_ColorText, {10, 10, 60, 30}, QStringLiteral("文本"),
            QStringLiteral("第%1条\n意见").arg(i));
  table.Build(big.Sheets());
  const QString bigPdf = big.Dir.filePath(QStringLiteral("big.pdf"));
  const TExportResult rb = WriteMarkupPdf(RenderPanelImage(*big.Panel), table.Rows(), bigPdf);
  ASSERT_TRUE(rb.Ok);
  EXPECT_GE(rb.Pages, 4);
  EXPECT_EQ(PdfPages(bigPdf), rb.Pages);
}

TEST(MarkupExport, PercentSignsInNamesStayTextInThePdf) {
  if (Tool("pdftotext").isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
  std::vector<TMarkupRow> rows;
  for (const char* author : {"%1", "%2", "%9", "100%"}) {
    TMarkupRow row;
    row.SheetName = QStringLiteral("%1纸");
    row.Author = QString::fromLatin1(author);
    row.AuthorID = 7;
    row.Text = QStringLiteral("note");
    row.Position = QRectF(1, 2, 3, 4);
    rows.push_back(row);
  }
  QImage image(80, 60, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
  ASSERT_TRUE(WriteMarkupPdf(image, rows, pdf).Ok);
  QProcess p;
  p.start(Tool("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  for (const char* cell : {"%1(7)", "%2(7)", "%9(7)", "100%(7)"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(cell))) << cell << " in\n" << text.toStdString();
}

}  // namespace

namespace {

TEST(MarkupExport, TheSuggestedNameIsTheProjectsAndTheDate) {
  const QDate day(2024, 5, 1);
  for (const auto& [project, name] : std::vector<std::pair<QString, QString>>{
           {QStringLiteral("示例楼层平面"), QStringLiteral("示例楼层平面_2024-05-01.pdf")},
           {QStringLiteral("A/B: \"v2\"?"), QStringLiteral("A_B_ _v2___2024-05-01.pdf")},
           {QStringLiteral("../up"), QStringLiteral("_up_2024-05-01.pdf")},
           {QStringLiteral("  "), QStringLiteral("标注_2024-05-01.pdf")},
       })
    EXPECT_EQ(SuggestedExportName(project, day, QStringLiteral(".pdf")), name) << project.toStdString();
}

// Each number lies beside its mark, inside the picture, off the marks and the other numbers when
// there is room; a mark in the picture's corner still gets its number on the picture.
TEST(MarkupExport, NumbersGoBesideTheirMarksInsideThePicture) {
  std::vector<TMarkupRow> rows;
  for (const QRectF& r : {QRectF(0, 0, 60, 40), QRectF(100, 100, 80, 60), QRectF(185, 100, 40, 40),
                          QRectF(340, 260, 60, 40), QRectF(150, 200, 0, 50)}) {
    TMarkupRow row;
    row.Position = r;
    rows.push_back(row);
  }
  const QSize picture(400, 300);
  const std::vector<QRectF> places = PlaceMarkupNumbers(rows, picture, 16);
  ASSERT_EQ(places.size(), rows.size());
  for (size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(QRectF(0, 0, 400, 300).contains(places[i]));
    EXPECT_DOUBLE_EQ(places[i].height(), 16);
    // Beside: within a box's size of the mark.
    EXPECT_TRUE(rows[i].Position.adjusted(-20, -20, 20, 20).intersects(places[i]));
    for (size_t j = 0; j < rows.size(); ++j)
      EXPECT_FALSE(places[i].intersects(rows[j].Position)) << "covers mark " << j;
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(places[i].intersects(places[j])) << "on number " << j;
  }

  // Drawn at 100 %: the boxes' dark blue where the places are, nothing elsewhere.
  QImage white(picture, QImage::Format_RGB32);
  white.fill(Qt::white);
  const QImage numbered = NumberedImage(white, rows);
  for (const QRectF& p : places)
    EXPECT_EQ(numbered.pixel(p.center().toPoint() + QPoint(0, 6)) & 0xFFFFFF, 0x1E3A8Au);
  EXPECT_EQ(numbered.pixel(390, 10), qRgb(255, 255, 255));
}

}  // namespace
