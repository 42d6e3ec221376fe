// The exports as a reviewer reads them, from the editor window on the demo project of the reference
// service: the PDF read back with poppler's tools (its title block, each mark's number once on the
// picture beside the mark and once in the table, no editor hint), the CSV with the same numbers.
// With SKETRA_SCREENSHOT_DIR set, the PDF's first two pages are written there as PNG.
#include <QFile>
#include <QProcessEnvironment>

#include "canvas/TMarkupExport.h"
#include "editor/TEditorMarkup.h"
#include "editor/TSheetListPanel.h"
#include "tests/common/PdfReadBack.h"
#include "tests/editor/PaperEditorServiceFixture.h"

using namespace editor_service_test;
using namespace pdf_read_back;

namespace {

// One CSV record per line; the test's texts hold no comma, quote or line break.
std::vector<QStringList> ReadPlainCsv(const QString& AFile) {
  QFile file(AFile);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  EXPECT_FALSE(text.contains(QLatin1Char('"')));
  std::vector<QStringList> records;
  for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    records.push_back(line.split(QLatin1Char(',')));
  return records;
}

qreal Distance(const QRectF& A, const QPointF& P) {
  const qreal dx = std::max({A.left() - P.x(), 0.0, P.x() - A.right()});
  const qreal dy = std::max({A.top() - P.y(), 0.0, P.y() - A.bottom()});
  return std::hypot(dx, dy);
}

bool IsNumberFill(QRgb APixel) {
  return std::abs(qRed(APixel) - 0x1E) + std::abs(qGreen(APixel) - 0x3A) + std::abs(qBlue(APixel) - 0x8A) <
         60;
}

class MarkupReportTest : public PaperEditorServiceTest {
 protected:
  // Marks of every sort a reviewer meets, on both demo sheets; bob's are read-only for alice.
  void PlaceMarks() {
    T2DDrawPanel* panel = FEditor->DrawPanel();
    const float w = static_cast<float>(panel->PictureWidth()), h = static_cast<float>(panel->PictureHeight());
    TSketraLayer* mine = Sheet(TCloudServiceProcess::kAliceSheet);
    TSketraLayer* theirs = Sheet(TCloudServiceProcess::kBobSheet);
    ASSERT_TRUE(mine != nullptr && theirs != nullptr);
    // Dressed as the placing of an item dresses it: icons, buttons, the note's editor box.
    const auto make = [](TSketraLayer* ASheet, T2DDrawStyte AKind) {
      T2DDrawObjectItem* item = ASheet->CreateDrawObject(AKind);
      ASheet->DressItem(item);
      return item;
    };
    panel->SetInited(false);
    make(mine, DS_Rectangle)->SetLocation({0.15f * w, 0.2f * h, 0.3f * w, 0.35f * h});
    EmptyNote = make(mine, DS_ColorText);
    EmptyNote->SetLocation({0.45f * w, 0.2f * h, 0.6f * w, 0.3f * h});
    auto* voice = dynamic_cast<T2DAudioItem*>(make(mine, DS_Audio));
    voice->SetStream(QByteArray(1618 * 5 + 10, '\x3c'));
    voice->SetLocation({0.7f * w, 0.2f * h, 0.7f * w + 86, 0.2f * h + 34});
    auto* collapsed = dynamic_cast<T2DTextItem*>(make(mine, DS_ColorText));
    collapsed->SetText(QStringLiteral("收起的说明"));
    collapsed->SetLocation({0.2f * w, 0.6f * h, 0.35f * w, 0.7f * h});
    collapsed->SetIsMinMode(true);
    auto* note = dynamic_cast<T2DTextItem*>(make(theirs, DS_ColorText));
    note->SetText(QStringLiteral("请复核门洞"));
    note->SetLocation({0.5f * w, 0.55f * h, 0.65f * w, 0.63f * h});
    make(theirs, DS_Ellipse)->SetLocation({0.7f * w, 0.6f * h, 0.8f * w, 0.75f * h});
    panel->SetInited(true);
    FEditor->SheetList().RefreshPaperList();
  }

  T2DDrawObjectItem* EmptyNote = nullptr;
};

}  // namespace

TEST_F(MarkupReportTest, ThePdfNumbersEveryMarkOnThePictureAndInTheTableUnderATitleBlock) {
  if (!HaveTools()) GTEST_SKIP() << "poppler-utils not installed";
  Open(kAlice, FService.AliceToken);
  ASSERT_TRUE(FEditor->IsAllowWork());
  PlaceMarks();
  QTemporaryDir out;
  const QString csv = out.filePath(QStringLiteral("list.csv"));
  const QString pdf = out.filePath(QStringLiteral("report.pdf"));
  ASSERT_TRUE(FEditor->Markup().ExportMarkup(TExportKind::Csv, csv));
  ASSERT_TRUE(FEditor->Markup().ExportMarkup(TExportKind::Pdf, pdf));

  // The CSV says which number is which mark, in picture pixels.
  const std::vector<QStringList> records = ReadPlainCsv(csv);
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[0].front(), QStringLiteral("编号"));
  EXPECT_EQ(records[0][8], QStringLiteral("左(图片像素)"));
  std::vector<QRectF> marks;
  for (size_t i = 1; i < records.size(); ++i) {
    const QStringList& f = records[i];
    ASSERT_EQ(f.size(), 12);
    EXPECT_EQ(f[0], QString::number(i));
    marks.emplace_back(f[8].toDouble(), f[9].toDouble(), f[10].toDouble(), f[11].toDouble());
  }

  // The title block.
  const QString first = PdfText(pdf, 1, 1);
  for (const QString& expected :
       {QStringLiteral("示例楼层平面"), QStringLiteral("示例设计组"), QStringLiteral("张工(1)"),
        QStringLiteral("导出时间"), QStringLiteral("结构批注"), QStringLiteral("水电批注"),
        QStringLiteral("隐藏的硫酸纸：无"), QStringLiteral("图片像素"),
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))})
    EXPECT_TRUE(first.contains(AsRead(expected))) << expected.toStdString() << " not in\n"
                                                  << first.toStdString();
  EXPECT_FALSE(PdfText(pdf, 1, 99).contains(AsRead(QStringLiteral("双击可以添加文字描述"))));

  // Every number once on the picture, beside its mark, and once in the table's first column.
  constexpr int kDpi = 100;
  QTemporaryDir pagesDir;
  const std::vector<QImage> pages = PdfPageImages(pdf, pagesDir.path(), kDpi, 1, 2);
  ASSERT_EQ(pages.size(), 2u);
  if (const QString shots = qEnvironmentVariable("SKETRA_SCREENSHOT_DIR"); !shots.isEmpty()) {
    QDir().mkpath(shots);
    pages[0].save(shots + QStringLiteral("/markup-report-page-1.png"));
    pages[1].save(shots + QStringLiteral("/markup-report-page-2.png"));
  }
  const QRect picturePx = PictureOnFirstPage(pages[0]);
  const qreal ptPerPx = 72.0 / kDpi;
  const QRectF picturePt(picturePx.left() * ptPerPx, picturePx.top() * ptPerPx, picturePx.width() * ptPerPx,
                         picturePx.height() * ptPerPx);
  const qreal pictureW = FEditor->DrawPanel()->PictureWidth();
  const qreal toPicture = pictureW / picturePt.width();  // picture pixels per point
  const std::vector<TPdfWord> words = PdfWords(pdf);
  const qreal firstColumnRight = (12 + 0.06 * 273) / 25.4 * 72;  // margin and the number column, points
  for (size_t i = 0; i < marks.size(); ++i) {
    const QString number = QString::number(i + 1);
    SCOPED_TRACE(number.toStdString());
    std::vector<TPdfWord> onPicture;
    int inTable = 0;
    for (const TPdfWord& w : words) {
      if (w.Text != number) continue;
      if (w.Page == 1 && picturePt.contains(w.Box.center())) onPicture.push_back(w);
      if (w.Page >= 2 && w.Box.left() < firstColumnRight) ++inTable;
    }
    EXPECT_EQ(inTable, 1);
    ASSERT_EQ(onPicture.size(), 1u);
    const QPointF at((onPicture[0].Box.center().x() - picturePt.left()) * toPicture,
                     (onPicture[0].Box.center().y() - picturePt.top()) * toPicture);
    const qreal badge = onPicture[0].Box.height() * toPicture;
    EXPECT_LT(Distance(marks[i], at), 2 * badge) << "number at " << at.x() << "," << at.y();
    // Pixels: the number's box is drawn near the mark.
    const qreal pxPerPicture = picturePx.width() / pictureW;
    const QRect near =
        QRectF((marks[i].left() - 2 * badge) * pxPerPicture + picturePx.left(),
               (marks[i].top() - 2 * badge) * pxPerPicture + picturePx.top(),
               (marks[i].width() + 4 * badge) * pxPerPicture, (marks[i].height() + 4 * badge) * pxPerPicture)
            .toAlignedRect()
            .intersected(pages[0].rect());
    int filled = 0;
    for (int y = near.top(); y <= near.bottom(); ++y)
      for (int x = near.left(); x <= near.right(); ++x) filled += IsNumberFill(pages[0].pixel(x, y)) ? 1 : 0;
    EXPECT_GT(filled, 15);
  }
  // No other number's box on the picture: as many boxes as marks.
  int pictureNumbers = 0;
  for (const TPdfWord& w : words) {
    bool isNumber = false;
    w.Text.toInt(&isNumber);
    pictureNumbers += w.Page == 1 && isNumber && picturePt.contains(w.Box.center()) ? 1 : 0;
  }
  EXPECT_EQ(pictureNumbers, 6);

  // The PNG: the empty note shows no hint (red text) inside its box.
  const QString png = out.filePath(QStringLiteral("view.png"));
  ASSERT_TRUE(FEditor->Markup().ExportMarkup(TExportKind::Png, png));
  const QImage shown(png);
  if (const QString shots = qEnvironmentVariable("SKETRA_SCREENSHOT_DIR"); !shots.isEmpty())
    shown.save(shots + QStringLiteral("/markup-report.png"));
  const TFloatRect box = EmptyNote->Location();
  int red = 0;
  for (int y = static_cast<int>(box.Top) + 5; y < static_cast<int>(box.Bottom) - 5; ++y)
    for (int x = static_cast<int>(box.Left) + 5; x < static_cast<int>(box.Right) - 5; ++x) {
      const QRgb c = shown.pixel(x, y);
      red += qRed(c) > 180 && qGreen(c) < 110 && qBlue(c) < 110 ? 1 : 0;
    }
  EXPECT_EQ(red, 0);
}

// A hidden sheet is left out, and the title block says so; the file box offers the project's name and
// the date.
TEST_F(MarkupReportTest, HiddenSheetsAreNamedAsLeftOutAndTheFileNameComesFromTheProject) {
  if (!HaveTools()) GTEST_SKIP() << "poppler-utils not installed";
  Open(kAlice, FService.AliceToken);
  PlaceMarks();
  EXPECT_EQ(
      FEditor->Markup().SuggestedFileName(TExportKind::Pdf),
      QStringLiteral("示例楼层平面_%1.pdf").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
  Sheet(TCloudServiceProcess::kBobSheet)->SetVisible(false);
  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("report.pdf"));
  ASSERT_TRUE(FEditor->Markup().ExportMarkup(TExportKind::Pdf, pdf));
  const QString first = PdfText(pdf, 1, 1);
  EXPECT_TRUE(first.contains(AsRead(QStringLiteral("隐藏的硫酸纸（未导出）：水电批注"))))
      << first.toStdString();
  EXPECT_TRUE(first.contains(AsRead(QStringLiteral("显示的硫酸纸：结构批注")))) << first.toStdString();
  EXPECT_FALSE(PdfText(pdf, 2, 99).contains(AsRead(QStringLiteral("请复核门洞"))));
  int numbered = 0;
  for (const TPdfWord& w : PdfWords(pdf)) numbered += w.Page >= 2 && (w.Text == "5" || w.Text == "6") ? 1 : 0;
  EXPECT_EQ(numbered, 0);
}
