#include "canvas/TMarkupExport.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "canvas/T2DDrawPanel.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"

namespace {

QString ColorText(quint32 AArgb) {
  return QLatin1Char('#') + QStringLiteral("%1").arg(AArgb, 8, 16, QLatin1Char('0')).toUpper();
}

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

QString SpreadsheetText(const QString& AText) {
  // Texts come from other users: one that starts like a formula would run as one in a spreadsheet.
  static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
  if (!AText.isEmpty() && kFormulaStarts.contains(AText.front())) return QLatin1Char('\'') + AText;
  return AText;
}

QStringList MarkupCsvHeader() {
  return {QStringLiteral("硫酸纸"),   QStringLiteral("颜色"), QStringLiteral("作者"),
          QStringLiteral("作者ID"),   QStringLiteral("类型"), QStringLiteral("文字"),
          QStringLiteral("语音(秒)"), QStringLiteral("左"),   QStringLiteral("上"),
          QStringLiteral("宽"),       QStringLiteral("高")};
}

QStringList MarkupCsvFields(const TMarkupRow& ARow) {
  const QRectF& r = ARow.Position;
  return {SpreadsheetText(ARow.SheetName),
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
    data += MarkupCsvRecord(MarkupCsvFields(ARows[static_cast<size_t>(i)])).toUtf8();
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
  APanel.Layers().Paint(canvas);
  return canvas.ToImage().convertToFormat(QImage::Format_RGB32);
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

const TPdfColumn kPdfColumns[] = {
    {QStringLiteral("硫酸纸"), 0.18}, {QStringLiteral("作者"), 0.14}, {QStringLiteral("类型"), 0.09},
    {QStringLiteral("文字"), 0.37},   {QStringLiteral("语音"), 0.07}, {QStringLiteral("位置"), 0.15},
};
constexpr int kPdfColumnCount = static_cast<int>(std::size(kPdfColumns));

QStringList PdfCells(const TMarkupRow& ARow) {
  return {ARow.SheetName,
          ARow.AuthorID != 0 ? QStringLiteral("%1(%2)").arg(ARow.Author, QString::number(ARow.AuthorID))
                             : ARow.Author,
          MarkupKindCaption(ARow.Kind),
          ARow.Text,
          ARow.VoiceSeconds >= 0 ? QStringLiteral("%1秒").arg(ARow.VoiceSeconds) : QString(),
          PositionText(ARow.Position)};
}

}  // namespace

TExportResult WriteMarkupPdf(const QImage& AImage, const std::vector<TMarkupRow>& ARows,
                             const QString& AFileName, const TExportProgress& AProgress) {
  if (AImage.isNull()) return TExportResult::Failed(QStringLiteral("没有可导出的图片"));
  QSaveFile file(AFileName);
  TExportResult result;
  if (!OpenTarget(file, result)) return result;
  const int total = static_cast<int>(ARows.size()) + 1;
  {
    QPdfWriter pdf(&file);
    pdf.setCreator(QStringLiteral("Sketra"));
    pdf.setTitle(QStringLiteral("标注列表"));
    pdf.setResolution(150);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                  QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&pdf)) {
      file.cancelWriting();
      return TExportResult::Failed(QStringLiteral("无法写入文件 %1").arg(AFileName));
    }
    const QRectF page(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));

    // The picture as large as the page allows, centred.
    const QSizeF fit = QSizeF(AImage.size()).scaled(page.size(), Qt::KeepAspectRatio);
    const QRectF target(page.left() + (page.width() - fit.width()) / 2,
                        page.top() + (page.height() - fit.height()) / 2, fit.width(), fit.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, AImage);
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
      const QStringList cells = PdfCells(row);
      qreal height = metrics.height();
      for (int c = 0; c < kPdfColumnCount; ++c) {
        qreal w = x[c + 1] - x[c] - 2 * pad - (c == 0 ? swatch + pad : 0);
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
        if (c == 0) {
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
