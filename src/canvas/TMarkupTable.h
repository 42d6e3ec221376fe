#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

#include "records/SketraEnums.h"

class T2DDrawObjectItem;
class TSketraLayer;

// What a reviewer calls an item, whatever tool made it.
enum class TMarkupKind { Pen, Line, Arrow, Rectangle, Cloud, Ellipse, Text, Callout, Picture, Voice };

// The kind of an item made by a tool; false for tools that make no item.
bool MarkupKindOf(T2DDrawStyte AStyte, TMarkupKind& AKind);
// The caption a user reads for a kind ("画笔", "直线", ...).
QString MarkupKindCaption(TMarkupKind AKind);
// Seconds of recorded sound in a voice note's data.
int VoiceSeconds(qsizetype ABytes);

// One item of one sheet, as the markup list shows and exports it.
struct TMarkupRow {
  const TSketraLayer* Sheet = nullptr;      // not owned
  const T2DDrawObjectItem* Item = nullptr;  // not owned
  int SheetIndex = 0;                       // in the panel's list, bottom first
  qint32 PaperID = 0;
  QString SheetName;
  quint32 SheetColor = 0;  // ARGB
  bool SheetVisible = true;
  qint32 AuthorID = 0;
  QString Author;
  TMarkupKind Kind = TMarkupKind::Rectangle;
  QString Text;           // text notes and callouts
  int VoiceSeconds = -1;  // voice notes; -1 for other kinds
  QRectF Position;        // picture coordinates
};

enum class TMarkupColumn { Sheet, Author, Kind, Text, Voice, Position };

// Which rows the list shows; an empty or absent criterion lets every row through.
struct TMarkupFilter {
  bool BySheet = false;
  qint32 PaperID = 0;
  QString Author;  // exact name; empty: any
  bool ByKind = false;
  TMarkupKind Kind = TMarkupKind::Rectangle;
  bool Accepts(const TMarkupRow& ARow) const;
};

// A markup table: one row per live item of every given sheet, in sheet order (bottom sheet first) and
// item order (bottom item first); a pen stroke without points draws nothing and has no row. Holds plain
// pointers; rebuild it after the sheets change.
class TMarkupTable {
 public:
  // ASheets bottom first, as the draw panel keeps them.
  void Build(const std::vector<const TSketraLayer*>& ASheets);
  const std::vector<TMarkupRow>& Rows() const { return FRows; }

  // The rows that pass the filter, sorted by the column (stable: ties keep table order).
  std::vector<TMarkupRow> View(const TMarkupFilter& AFilter, TMarkupColumn ASort, bool AAscending) const;
  // The distinct authors, in the order they first appear.
  QStringList Authors() const;

 private:
  std::vector<TMarkupRow> FRows;
};

// Orders two rows by a column: -1, 0 or 1.
int CompareMarkupRows(const TMarkupRow& A, const TMarkupRow& B, TMarkupColumn AColumn);
