// Reading an exported PDF back as a reviewer's tools see it: poppler's text and its rasterised pages.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <vector>

namespace pdf_read_back {

inline QString Tool(const char* AName) {
  return QStandardPaths::findExecutable(QString::fromLatin1(AName));
}

inline bool HaveTools() {
  return !Tool("pdftotext").isEmpty() && !Tool("pdftoppm").isEmpty() && !Tool("pdfinfo").isEmpty();
}

// Poppler names some glyphs of the CJK fonts by their compatibility forms (the radical "⽰" for "示"):
// compare the text as a reader would read it.
inline QString AsRead(const QString& AText) {
  return AText.normalized(QString::NormalizationForm_KC);
}

// The text of pages AFirst to ALast (1-based), in reading layout.
inline QString PdfText(const QString& APdf, int AFirst, int ALast) {
  QProcess p;
  p.start(Tool("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(AFirst),
                              QStringLiteral("-l"), QString::number(ALast), APdf, QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(30000));
  return AsRead(QString::fromUtf8(p.readAllStandardOutput()));
}

struct TPdfWord {
  int Page = 0;  // 1-based
  QRectF Box;    // points, top-left origin
  QString Text;
};

// Every word poppler finds, with its page and box.
inline std::vector<TPdfWord> PdfWords(const QString& APdf) {
  QProcess p;
  p.start(Tool("pdftotext"), {QStringLiteral("-bbox"), APdf, QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(30000));
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression token(
      QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                     "yMax=\"([-0-9.]+)\">([^<]*)</word>"));
  std::vector<TPdfWord> words;
  int page = 0;
  for (auto it = token.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0) == QLatin1String("<page ")) {
      ++page;
      continue;
    }
    words.push_back({page,
                     QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                     AsRead(m.captured(5))});
  }
  return words;
}

// Pages AFirst to ALast rendered at ADpi into AFolder, in page order.
inline std::vector<QImage> PdfPageImages(const QString& APdf, const QString& AFolder, int ADpi, int AFirst,
                                         int ALast, const QString& APrefix = QStringLiteral("page")) {
  QProcess p;
  p.start(Tool("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(ADpi),
                             QStringLiteral("-f"), QString::number(AFirst), QStringLiteral("-l"),
                             QString::number(ALast), APdf, AFolder + QLatin1Char('/') + APrefix});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  std::vector<QImage> images;
  for (const QString& name :
       QDir(AFolder).entryList({APrefix + QStringLiteral("*.png")}, QDir::Files, QDir::Name))
    images.push_back(QImage(AFolder + QLatin1Char('/') + name).convertToFormat(QImage::Format_RGB32));
  return images;
}

inline bool NotWhite(QRgb APixel) {
  return qRed(APixel) < 245 || qGreen(APixel) < 245 || qBlue(APixel) < 245;
}

// Where the picture lies on the first page (page pixels): below the title block's rule (the first row
// marked across most of the page), the box of every pixel that is not white.
inline QRect PictureOnFirstPage(const QImage& APage) {
  int rule = -1;
  for (int y = 0; y < APage.height() && rule < 0; ++y) {
    int marked = 0;
    for (int x = 0; x < APage.width(); ++x) marked += NotWhite(APage.pixel(x, y)) ? 1 : 0;
    if (marked > APage.width() * 3 / 4) rule = y;
  }
  EXPECT_GE(rule, 0) << "no rule under the title block";
  int left = APage.width(), top = APage.height(), right = -1, bottom = -1;
  for (int y = rule + 2; y < APage.height(); ++y)
    for (int x = 0; x < APage.width(); ++x)
      if (NotWhite(APage.pixel(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace pdf_read_back
