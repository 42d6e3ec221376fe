#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

#include "canvas/TMarkupTable.h"

class T2DDrawPanel;

// The outcome of writing an export file: on failure, why, and the target is left as it was.
struct TExportResult {
  bool Ok = true;
  QString Error;
  int Pages = 0;  // pages written (PDF)
  static TExportResult Failed(const QString& AError) { return {false, AError, 0}; }
};

// Called as the work advances (ADone of ATotal steps); returning false cancels the export, and
// nothing is written.
using TExportProgress = std::function<bool(int ADone, int ATotal)>;

// The CSV header and the fields of one row, as written to the file.
// A user's text as a spreadsheet cell shows it: one starting with =, +, -, @, a tab or a carriage
// return gets a leading apostrophe, so that it is never run as a formula.
QString SpreadsheetText(const QString& AText);
QStringList MarkupCsvHeader();
QStringList MarkupCsvFields(const TMarkupRow& ARow);
// One CSV record (RFC 4180: fields quoted when they hold a comma, quote or line break, quotes
// doubled), ending in CRLF.
QString MarkupCsvRecord(const QStringList& AFields);

// The list as CSV: UTF-8 with a byte-order mark, a header line, one record per row.
TExportResult WriteMarkupCsv(const std::vector<TMarkupRow>& ARows, const QString& AFileName,
                             const TExportProgress& AProgress = {});

// The picture with its shown sheets at 100 %. Sets the panel's scale to 1 and its view to the
// picture's size (the caller restores what it needs).
QImage RenderPanelImage(T2DDrawPanel& APanel);

TExportResult WriteImagePng(const QImage& AImage, const QString& AFileName);

// A PDF: the image on the first page, scaled to fit; the list as a table on the pages that follow.
TExportResult WriteMarkupPdf(const QImage& AImage, const std::vector<TMarkupRow>& ARows,
                             const QString& AFileName, const TExportProgress& AProgress = {});
