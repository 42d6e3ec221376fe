#pragma once

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "canvas/TMarkupTable.h"

class QPainter;
class T2DDrawPanel;

// What the first page of a PDF tells a reviewer about the export.
struct TExportTitle {
  QString Project;
  QString Group;
  QDateTime ExportedAt;
  QString ExportedBy;
  QStringList Sheets;        // the sheets the export shows, top first
  QStringList HiddenSheets;  // hidden sheets, left out of the export
};

// The file name offered for an export: the project's name and the date ("工程A_2024-05-01.pdf");
// characters a file name cannot hold become "_". ASuffix with its dot.
QString SuggestedExportName(const QString& AProject, const QDate& ADate, const QString& ASuffix);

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
// Rows are numbered from 1 in the order they are exported: the number beside the mark on the picture.
QStringList MarkupCsvHeader();
QStringList MarkupCsvFields(const TMarkupRow& ARow, int ANumber);
// One CSV record (RFC 4180: fields quoted when they hold a comma, quote or line break, quotes
// doubled), ending in CRLF.
QString MarkupCsvRecord(const QStringList& AFields);

// The list as CSV: UTF-8 with a byte-order mark, a header line, one record per row.
TExportResult WriteMarkupCsv(const std::vector<TMarkupRow>& ARows, const QString& AFileName,
                             const TExportProgress& AProgress = {});

// The picture with its shown sheets at 100 %, painted as a reader sees it: no editor buttons, no
// hint in empty notes, voice notes as their icon and length. Sets the panel's scale to 1 and its view
// to the picture's size (the caller restores what it needs); the editor's own painting is unchanged.
QImage RenderPanelImage(T2DDrawPanel& APanel);

// Where each row's number goes (picture pixels; row i has number i + 1): beside its mark, inside the
// picture, over as little of the marks and the other numbers as the places around the mark allow.
// ABadgeHeight: the number's box height in picture pixels.
std::vector<QRectF> PlaceMarkupNumbers(const std::vector<TMarkupRow>& ARows, const QSize& APicture,
                                       qreal ABadgeHeight);
// Paints the numbers into their places; APainter maps picture pixels to where the picture lies.
void PaintMarkupNumbers(QPainter& APainter, const std::vector<QRectF>& APlaces);
// The picture with every row's number beside its mark, at a size legible at 100 %.
QImage NumberedImage(const QImage& AImage, const std::vector<TMarkupRow>& ARows);

TExportResult WriteImagePng(const QImage& AImage, const QString& AFileName);

// A PDF: a title block and the picture with the rows' numbers beside their marks on the first page;
// the list as a numbered table on the pages that follow.
TExportResult WriteMarkupPdf(const QImage& AImage, const std::vector<TMarkupRow>& ARows,
                             const QString& AFileName, const TExportTitle& ATitle = {},
                             const TExportProgress& AProgress = {});
