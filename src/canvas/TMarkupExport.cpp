#include "canvas/TMarkupExport.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "canvas/T2DDrawPanel.h"
#include "drawing/T2DDrawContext.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"

namespace {

QString ColorText(quint32 AArgb) {
  return QLatin1Char('#') + QStringLiteral("%1").arg(AArgb, 8, 16, QLatin1Char('0')).toUpper();
}

// Positions are picture pixels: left,top width×height.
QString PositionText(const QRectF& R) {
  return QStringLiteral("%1,%2 %3×%4")
      .arg(std::lround(R.left()))
      .arg(std::lround(R.top()))
      .arg(std::lround(R.width()))
      .arg(std::lround(R.height()));
}

// Opens the target through a temporary beside it, so that a failed or cancelled export leaves no
// partial file and never damages an existing one.
bool OpenTarget(QSaveFile& AFile, TExportResult& AResult) {
  if (!AFile.open(QIODevice::WriteOnly)) {
    AResult =
        TExportResult::Failed(QStringLiteral("无法写入文件 %1：%2")
                                  .arg(QFileInfo(AFile.fileName()).absoluteFilePath(), AFile.errorString()));
    return false;
  }
  return true;
}

TExportResult CommitTarget(QSaveFile& AFile, TExportResult AResult) {
  if (!AFile.commit()) {
    return TExportResult::Failed(
        QStringLiteral("无法写入文件 %1：%2")
            .arg(QFileInfo(AFile.fileName()).absoluteFilePath(), AFile.errorString()));
  }
  return AResult;
}

TExportResult Cancelled(QSaveFile& AFile) {
  AFile.cancelWriting();
  return TExportResult::Failed(QStringLiteral("导出已取消"));
}

QFont CjkFont(qreal APointSize, bool ABold = false) {
  QFont font;
  // The names the program's texts use first fall back to the CJK font the install provides.
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("微软雅黑"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
  font.setPointSizeF(APointSize);
  font.setBold(ABold);
  return font;
}

}  // namespace

QString SuggestedExportName(const QString& AProject, const QDate& ADate, const QString& ASuffix) {
  QString name = AProject.trimmed();
  // Slashes would make folders of the name, and the rest are refused by some file systems.
  static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
  for (QChar& c : name)
    if (kRefused.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  if (name.isEmpty()) name = QStringLiteral("标注");
  return name + QLatin1Char('_') + ADate.toString(QStringLiteral("yyyy-MM-dd")) + ASuffix;
}

QString SpreadsheetText(const QString& AText) {
  // Texts come from other users: one that starts like a formula would run as one in a spreadsheet.
  static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
  if (!AText.isEmpty() && kFormulaStarts.contains(AText.front())) return QLatin1Char('\'') + AText;
  return AText;
}

QStringList MarkupCsvHeader() {
  return {QStringLiteral("编号"),         QStringLiteral("硫酸纸"),       QStringLiteral("颜色"),
          QStringLiteral("作者"),         QStringLiteral("作者ID"),       QStringLiteral("类型"),
          QStringLiteral("文字"),         QStringLiteral("语音(秒)"),     QStringLiteral("左(图片像素)"),
          QStringLiteral("上(图片像素)"), QStringLiteral("宽(图片像素)"), QStringLiteral("高(图片像素)")};
}

QStringList MarkupCsvFields(const TMarkupRow& ARow, int ANumber) {
  const QRectF& r = ARow.Position;
  return {QString::number(ANumber),
          SpreadsheetText(ARow.SheetName),
          ColorText(ARow.SheetColor),
          SpreadsheetText(ARow.Author),
          QString::number(ARow.AuthorID),
          MarkupKindCaption(ARow.Kind),
          SpreadsheetText(ARow.Text),
          ARow.VoiceSeconds >= 0 ? QString::number(ARow.VoiceSeconds) : QString(),
          QString::number(std::lround(r.left())),
          QString::number(std::lround(r.top())),
          QString::number(std::lround(r.width())),
          QString::number(std::lround(r.height()))};
}

QString MarkupCsvRecord(const QStringList& AFields) {
  QString line;
  for (qsizetype i = 0; i < AFields.size(); ++i) {
    if (i > 0) line += QLatin1Char(',');
    const QString& f = AFields[i];
    if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')) ||
        f.contains(QLatin1Char('\r'))) {
      QString quoted = f;
      quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
      line += QLatin1Char('"') + quoted + QLatin1Char('"');
    } else {
      line += f;
    }
  }
  line += QLatin1String("\r\n");
  return line;
}

TExportResult WriteMarkupCsv(const std::vector<TMarkupRow>& ARows, const QString& AFileName,
                             const TExportProgress& AProgress) {
  QSaveFile file(AFileName);
  TExportResult result;
  if (!OpenTarget(file, result)) return result;
  QByteArray data("\xEF\xBB\xBF");
  data += MarkupCsvRecord(MarkupCsvHeader()).toUtf8();
  const int total = static_cast<int>(ARows.size());
  for (int i = 0; i < total; ++i) {
    data += MarkupCsvRecord(MarkupCsvFields(ARows[static_cast<size_t>(i)], i + 1)).toUtf8();
    if (AProgress && !AProgress(i + 1, total)) return Cancelled(file);
  }
  if (file.write(data) != data.size()) {
    file.cancelWriting();
    return TExportResult::Failed(QStringLiteral("无法写入文件 %1：%2").arg(AFileName, file.errorString()));
  }
  return CommitTarget(file, result);
}

QImage RenderPanelImage(T2DDrawPanel& APanel) {
  const int width = APanel.PictureWidth();
  const int height = APanel.PictureHeight();
  if (width <= 0 || height <= 0) return QImage();
  APanel.SetScale(1.0);
  APanel.SetViewSize(width, height);
  APanel.SetScrollPosition(0, 0);
  TBitmap32 canvas(width, height);
  canvas.Clear(0xFFFFFFFFu);
  canvas.StretchDraw(QRectF(0, 0, width, height), APanel.Picture());
  // For the reader only while this render paints; the view paints as before once it is done.
  T2DDrawContext& context = APanel.DrawContext();
  const bool wasReader = context.ReaderView();
  context.SetReaderView(true);
  APanel.Layers().Paint(canvas);
  context.SetReaderView(wasReader);
  return canvas.ToImage().convertToFormat(QImage::Format_RGB32);
}

namespace {

// The numbers' boxes: white digits on a dark blue that no sheet wash or pen colour uses.
const QColor kNumberFill(0x1E, 0x3A, 0x8A);
constexpr qreal kNumberGap = 2;
// Legible at 100 %: the digits about 11 pixels high.
constexpr qreal kNumberHeight = 16;

QFont NumberFont(qreal APixelHeight) {
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(APixelHeight * 0.7))));
  font.setBold(true);
  return font;
}

qreal NumberWidth(int ANumber, qreal AHeight) {
  const QFontMetricsF metrics(NumberFont(AHeight));
  return std::max(AHeight, metrics.horizontalAdvance(QString::number(ANumber)) + AHeight * 0.4);
}

qreal Overlap(const QRectF& A, const QRectF& B) {
  const QRectF i = A.intersected(B);
  return i.isEmpty() ? 0 : i.width() * i.height();
}

}  // namespace

std::vector<QRectF> PlaceMarkupNumbers(const std::vector<TMarkupRow>& ARows, const QSize& APicture,
                                       qreal ABadgeHeight) {
  std::vector<QRectF> places;
  places.reserve(ARows.size());
  const QRectF picture(QPointF(0, 0), QSizeF(APicture));
  const qreal h = ABadgeHeight, g = kNumberGap * ABadgeHeight / kNumberHeight;
  for (size_t i = 0; i < ARows.size(); ++i) {
    const QRectF m = ARows[i].Position;
    const qreal w = NumberWidth(static_cast<int>(i) + 1, h);
    // Around the mark's corners, the top left first: where a reader looks for a label.
    const QPointF candidates[] = {
        {m.left() - w - g, m.top() - h - g},
        {m.left(), m.top() - h - g},
        {m.left() - w - g, m.top()},
        {m.right() - w, m.top() - h - g},
        {m.right() + g, m.top()},
        {m.right() + g, m.top() - h - g},
        {m.left(), m.bottom() + g},
        {m.left() - w - g, m.bottom() - h},
        {m.right() - w, m.bottom() + g},
        {m.right() + g, m.bottom() - h},
    };
    QRectF best;
    qreal bestCost = -1;
    for (const QPointF& c : candidates) {
      QRectF r(c, QSizeF(w, h));
      // Kept inside the picture, so that every number is on the page.
      r.moveLeft(std::clamp(r.left(), picture.left(), std::max(picture.left(), picture.right() - w)));
      r.moveTop(std::clamp(r.top(), picture.top(), std::max(picture.top(), picture.bottom() - h)));
      qreal cost = Overlap(r, m) * 4;
      for (size_t j = 0; j < ARows.size(); ++j)
        if (j != i) cost += Overlap(r, ARows[j].Position);
      // Two numbers on each other cannot be read at all.
      for (const QRectF& p : places) cost += Overlap(r, p) * 16;
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        best = r;
        if (cost == 0) break;
      }
    }
    places.push_back(best);
  }
  return places;
}

void PaintMarkupNumbers(QPainter& APainter, const std::vector<QRectF>& APlaces) {
  APainter.save();
  APainter.setRenderHint(QPainter::Antialiasing);
  APainter.setRenderHint(QPainter::TextAntialiasing);
  for (size_t i = 0; i < APlaces.size(); ++i) {
    const QRectF& r = APlaces[i];
    APainter.setPen(QPen(Qt::white, r.height() / kNumberHeight));
    APainter.setBrush(kNumberFill);
    APainter.drawRoundedRect(r, r.height() * 0.3, r.height() * 0.3);
    APainter.setFont(NumberFont(r.height()));
    APainter.setPen(Qt::white);
    APainter.drawText(r, Qt::AlignCenter, QString::number(i + 1));
  }
  APainter.restore();
}

QImage NumberedImage(const QImage& AImage, const std::vector<TMarkupRow>& ARows) {
  if (AImage.isNull() || ARows.empty()) return AImage;
  QImage image = AImage.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&image);
  PaintMarkupNumbers(painter, PlaceMarkupNumbers(ARows, image.size(), kNumberHeight));
  painter.end();
  return image;
}

TExportResult WriteImagePng(const QImage& AImage, const QString& AFileName) {
  if (AImage.isNull()) return TExportResult::Failed(QStringLiteral("没有可导出的图片"));
  QSaveFile file(AFileName);
  TExportResult result;
  if (!OpenTarget(file, result)) return result;
  if (!AImage.save(&file, "PNG")) {
    file.cancelWriting();
    return TExportResult::Failed(QStringLiteral("无法写入文件 %1：%2").arg(AFileName, file.errorString()));
  }
  return CommitTarget(file, result);
}

namespace {

struct TPdfColumn {
  QString Caption;
  qreal Share;  // of the table's width
};

// The swatch goes into the sheet's column.
const TPdfColumn kPdfColumns[] = {
    {QStringLiteral("编号"), 0.05},
    {QStringLiteral("硫酸纸"), 0.16},
    {QStringLiteral("作者"), 0.13},
    {QStringLiteral("类型"), 0.08},
    {QStringLiteral("文字"), 0.33},
    {QStringLiteral("语音"), 0.07},
    {QStringLiteral("位置（图片像素）"), 0.18},
};
constexpr int kPdfColumnCount = static_cast<int>(std::size(kPdfColumns));
constexpr int kPdfSheetColumn = 1;

QStringList PdfCells(const TMarkupRow& ARow, int ANumber) {
  return {QString::number(ANumber),
          ARow.SheetName,
          ARow.AuthorID != 0 ? QStringLiteral("%1(%2)").arg(ARow.Author, QString::number(ARow.AuthorID))
                             : ARow.Author,
          MarkupKindCaption(ARow.Kind),
          ARow.Text,
          ARow.VoiceSeconds >= 0 ? QStringLiteral("%1秒").arg(ARow.VoiceSeconds) : QString(),
          PositionText(ARow.Position)};
}

}  // namespace

TExportResult WriteMarkupPdf(const QImage& AImage, const std::vector<TMarkupRow>& ARows,
                             const QString& AFileName, const TExportTitle& ATitle,
                             const TExportProgress& AProgress) {
  if (AImage.isNull()) return TExportResult::Failed(QStringLiteral("没有可导出的图片"));
  QSaveFile file(AFileName);
  TExportResult result;
  if (!OpenTarget(file, result)) return result;
  const int total = static_cast<int>(ARows.size()) + 1;
  {
    QPdfWriter pdf(&file);
    pdf.setCreator(QStringLiteral("Sketra"));
    pdf.setTitle(ATitle.Project.isEmpty() ? QStringLiteral("标注列表")
                                          : QStringLiteral("%1 标注列表").arg(ATitle.Project));
    pdf.setResolution(150);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                  QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&pdf)) {
      file.cancelWriting();
      return TExportResult::Failed(QStringLiteral("无法写入文件 %1").arg(AFileName));
    }
    const QRectF page(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));

    // The title block: what was exported, when, by whom, and which sheets the picture shows.
    const QFont titleFont = CjkFont(14, true);
    const QFont infoFont = CjkFont(9);
    const QFontMetricsF titleMetrics(titleFont, &pdf);
    const QFontMetricsF infoMetrics(infoFont, &pdf);
    qreal top = page.top();
    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    const QString title = ATitle.Project.isEmpty() ? QStringLiteral("标注列表")
                                                   : QStringLiteral("%1 标注列表").arg(ATitle.Project);
    painter.drawText(QRectF(page.left(), top, page.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    top += titleMetrics.height() * 1.2;
    const auto orNone = [](const QString& AText) { return AText.isEmpty() ? QStringLiteral("—") : AText; };
    QStringList lines{
        QStringLiteral("项目：%1    群组：%2").arg(orNone(ATitle.Project), orNone(ATitle.Group)),
        QStringLiteral("导出时间：%1    导出人：%2")
            .arg(ATitle.ExportedAt.isValid() ? ATitle.ExportedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                             : QStringLiteral("—"),
                 orNone(ATitle.ExportedBy)),
        QStringLiteral("显示的硫酸纸：%1").arg(orNone(ATitle.Sheets.join(QStringLiteral("、")))),
    };
    lines << (ATitle.HiddenSheets.isEmpty() ? QStringLiteral("隐藏的硫酸纸：无")
                                            : QStringLiteral("隐藏的硫酸纸（未导出）：%1")
                                                  .arg(ATitle.HiddenSheets.join(QStringLiteral("、"))));
    lines << QStringLiteral("共 %1 处标注，编号见图中与后页列表；位置以图片像素计（左,上 宽×高）。")
                 .arg(ARows.size());
    painter.setFont(infoFont);
    for (const QString& text : lines) {
      const QRectF need = infoMetrics.boundingRect(QRectF(0, 0, page.width(), page.height()),
                                                   Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
      painter.drawText(QRectF(page.left(), top, page.width(), need.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
      top += need.height();
    }
    top += infoMetrics.height() * 0.5;
    painter.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 0));
    painter.drawLine(QPointF(page.left(), top), QPointF(page.right(), top));
    top += infoMetrics.height() * 0.5;

    // The picture as large as the rest of the page allows, centred, with the numbers over it.
    const QRectF room(page.left(), top, page.width(), std::max(1.0, page.bottom() - top));
    const QSizeF fit = QSizeF(AImage.size()).scaled(room.size(), Qt::KeepAspectRatio);
    const QRectF target(room.left() + (room.width() - fit.width()) / 2,
                        room.top() + (room.height() - fit.height()) / 2, fit.width(), fit.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, AImage);
    if (!ARows.empty()) {
      const qreal scale = target.width() / AImage.width();
      // At least 3.5 mm high on paper however far the picture is shrunk, and never below 100 %'s size.
      const qreal badge = std::max(kNumberHeight, 3.5 / 25.4 * pdf.resolution() / scale);
      painter.save();
      painter.translate(target.topLeft());
      painter.scale(scale, scale);
      painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(AImage.size())));
      PaintMarkupNumbers(painter, PlaceMarkupNumbers(ARows, AImage.size(), badge));
      painter.restore();
    }
    int pages = 1;
    if (AProgress && !AProgress(1, total)) {
      painter.end();
      return Cancelled(file);
    }

    // The table: a header on every page, rows as tall as their wrapped text.
    const QFont headFont = CjkFont(9, true);
    const QFont cellFont = CjkFont(9);
    painter.setFont(cellFont);
    const QFontMetricsF metrics(cellFont, &pdf);
    const qreal pad = metrics.height() * 0.3;
    const qreal swatch = metrics.height();
    qreal x[kPdfColumnCount + 1];
    x[0] = page.left();
    for (int c = 0; c < kPdfColumnCount; ++c) x[c + 1] = x[c] + page.width() * kPdfColumns[c].Share;
    const qreal headHeight = metrics.height() + 2 * pad;
    const QPen line(QColor(0xB0, 0xB0, 0xB0), 0);
    qreal y = 0;
    const auto newTablePage = [&]() {
      pdf.newPage();
      ++pages;
      y = page.top();
      painter.setFont(headFont);
      painter.fillRect(QRectF(x[0], y, x[kPdfColumnCount] - x[0], headHeight), QColor(0xE3, 0xD4, 0xCA));
      painter.setPen(Qt::black);
      for (int c = 0; c < kPdfColumnCount; ++c)
        painter.drawText(QRectF(x[c] + pad, y + pad, x[c + 1] - x[c] - 2 * pad, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, kPdfColumns[c].Caption);
      y += headHeight;
      painter.setFont(cellFont);
    };
    if (!ARows.empty()) newTablePage();
    for (size_t i = 0; i < ARows.size(); ++i) {
      const TMarkupRow& row = ARows[i];
      const QStringList cells = PdfCells(row, static_cast<int>(i) + 1);
      qreal height = metrics.height();
      for (int c = 0; c < kPdfColumnCount; ++c) {
        qreal w = x[c + 1] - x[c] - 2 * pad - (c == kPdfSheetColumn ? swatch + pad : 0);
        const QRectF need =
            metrics.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, cells[c]);
        height = std::max(height, need.height());
      }
      // A row longer than a page is cut at the page's end rather than split.
      height = std::min(height, page.height() - headHeight - 2 * pad);
      const qreal rowHeight = height + 2 * pad;
      if (y + rowHeight > page.bottom()) newTablePage();
      painter.setPen(row.SheetVisible ? Qt::black : Qt::gray);
      for (int c = 0; c < kPdfColumnCount; ++c) {
        qreal left = x[c] + pad;
        if (c == kPdfSheetColumn) {
          QColor color = QColor::fromRgb(row.SheetColor);
          color.setAlpha(255);
          painter.fillRect(QRectF(left, y + pad, swatch, swatch), color);
          left += swatch + pad;
        }
        painter.drawText(QRectF(left, y + pad, x[c + 1] - pad - left, height),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, cells[c]);
      }
      y += rowHeight;
      painter.setPen(line);
      painter.drawLine(QPointF(x[0], y), QPointF(x[kPdfColumnCount], y));
      if (AProgress && !AProgress(static_cast<int>(i) + 2, total)) {
        painter.end();
        return Cancelled(file);
      }
    }
    if (!painter.end()) {
      file.cancelWriting();
      return TExportResult::Failed(QStringLiteral("无法写入文件 %1").arg(AFileName));
    }
    result.Pages = pages;
  }
  return CommitTarget(file, result);
}
