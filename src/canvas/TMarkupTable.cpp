#include "canvas/TMarkupTable.h"

#include <QCollator>
#include <QStringList>
#include <algorithm>

#include "drawing/T2DAffineLineItem.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DTextItem.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"

namespace {

// Voice data is coded at this many bytes per second, as the note's counter shows it.
constexpr qsizetype kVoiceBytesPerSecond = 1618;

quint32 ColorFromText(const QString& AText) {
  bool ok = false;
  const qlonglong v = AText.toLongLong(&ok);
  return ok ? static_cast<quint32>(static_cast<qulonglong>(v) & 0xFFFFFFFFu) : 0xFFFF0000u;
}

template <typename T>
int Order(const T& A, const T& B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

int CompareText(const QString& A, const QString& B) {
  // Names are Chinese as often as not: order them as the user's locale does, exact text as tie-break.
  static const QCollator collator = [] {
    QCollator c;
    c.setNumericMode(true);
    return c;
  }();
  const int c = collator.compare(A, B);
  if (c != 0) return c < 0 ? -1 : 1;
  return Order(A, B);
}

}  // namespace

bool MarkupKindOf(T2DDrawStyte AStyte, TMarkupKind& AKind) {
  switch (AStyte) {
    case DS_AffineLine:
      AKind = TMarkupKind::Pen;
      return true;
    case DS_Straight:
      AKind = TMarkupKind::Line;
      return true;
    case DS_Arrow:
      AKind = TMarkupKind::Arrow;
      return true;
    case DS_Rectangle:
    case DS_RoundRect:
      AKind = TMarkupKind::Rectangle;
      return true;
    case DS_CloudRect:
      AKind = TMarkupKind::Cloud;
      return true;
    case DS_Ellipse:
      AKind = TMarkupKind::Ellipse;
      return true;
    case DS_Text:
    case DS_ColorText:
      AKind = TMarkupKind::Text;
      return true;
    case DS_TextRoundRect:
    case DS_TextEllipse:
      AKind = TMarkupKind::Callout;
      return true;
    case DS_Picture:
      AKind = TMarkupKind::Picture;
      return true;
    case DS_Audio:
      AKind = TMarkupKind::Voice;
      return true;
    default:
      return false;
  }
}

QString MarkupKindCaption(TMarkupKind AKind) {
  switch (AKind) {
    case TMarkupKind::Pen:
      return QStringLiteral("画笔");
    case TMarkupKind::Line:
      return QStringLiteral("直线");
    case TMarkupKind::Arrow:
      return QStringLiteral("箭头");
    case TMarkupKind::Rectangle:
      return QStringLiteral("矩形");
    case TMarkupKind::Cloud:
      return QStringLiteral("云边矩形");
    case TMarkupKind::Ellipse:
      return QStringLiteral("圆/椭圆");
    case TMarkupKind::Text:
      return QStringLiteral("文本");
    case TMarkupKind::Callout:
      return QStringLiteral("标注框");
    case TMarkupKind::Picture:
      return QStringLiteral("图片");
    case TMarkupKind::Voice:
      return QStringLiteral("语音");
  }
  return QString();
}

int VoiceSeconds(qsizetype ABytes) {
  return static_cast<int>(ABytes / kVoiceBytesPerSecond);
}

bool TMarkupFilter::Accepts(const TMarkupRow& ARow) const {
  if (BySheet && ARow.PaperID != PaperID) return false;
  if (!Author.isEmpty() && ARow.Author != Author) return false;
  if (ByKind && ARow.Kind != Kind) return false;
  return true;
}

void TMarkupTable::Build(const std::vector<const TSketraLayer*>& ASheets) {
  FRows.clear();
  int index = 0;
  for (const TSketraLayer* sheet : ASheets) {
    const TSketraConfigItem* config = sheet->Config();
    const T2DDrawObjectList& items = sheet->DrawObjectList();
    for (int i = 0; i < items.Count(); ++i) {
      const T2DDrawObjectItem* item = items.Items(i);
      TMarkupRow row;
      if (!MarkupKindOf(item->DrawStyte, row.Kind)) continue;
      // A stroke without points draws nothing: there is nothing to find or to review.
      if (const auto* pen = dynamic_cast<const T2DAffineLineItem*>(item);
          pen != nullptr && pen->PointList()->Count() == 0)
        continue;
      row.Sheet = sheet;
      row.Item = item;
      row.SheetIndex = index;
      row.PaperID = config->PaperID();
      row.SheetName = config->PaperName();
      row.SheetColor = ColorFromText(config->Color());
      row.SheetVisible = sheet->Visible();
      row.AuthorID = config->CreatorOstrelID();
      row.Author = config->CreatorName();
      if (const auto* text = dynamic_cast<const T2DTextItem*>(item)) row.Text = text->Text();
      if (const auto* voice = dynamic_cast<const T2DAudioItem*>(item))
        row.VoiceSeconds = VoiceSeconds(voice->Stream().size());
      const TFloatRect& r = item->Location();
      row.Position = QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized();
      FRows.push_back(std::move(row));
    }
    ++index;
  }
}

int CompareMarkupRows(const TMarkupRow& A, const TMarkupRow& B, TMarkupColumn AColumn) {
  switch (AColumn) {
    case TMarkupColumn::Sheet: {
      const int c = CompareText(A.SheetName, B.SheetName);
      return c != 0 ? c : Order(A.SheetIndex, B.SheetIndex);
    }
    case TMarkupColumn::Author: {
      const int c = CompareText(A.Author, B.Author);
      return c != 0 ? c : Order(A.AuthorID, B.AuthorID);
    }
    case TMarkupColumn::Kind:
      return Order(static_cast<int>(A.Kind), static_cast<int>(B.Kind));
    case TMarkupColumn::Text:
      return CompareText(A.Text, B.Text);
    case TMarkupColumn::Voice:
      return Order(A.VoiceSeconds, B.VoiceSeconds);
    case TMarkupColumn::Position: {
      // Reading order: top to bottom, then left to right.
      const int c = Order(A.Position.top(), B.Position.top());
      return c != 0 ? c : Order(A.Position.left(), B.Position.left());
    }
  }
  return 0;
}

std::vector<TMarkupRow> TMarkupTable::View(const TMarkupFilter& AFilter, TMarkupColumn ASort,
                                           bool AAscending) const {
  std::vector<TMarkupRow> rows;
  for (const TMarkupRow& row : FRows)
    if (AFilter.Accepts(row)) rows.push_back(row);
  std::stable_sort(rows.begin(), rows.end(), [&](const TMarkupRow& A, const TMarkupRow& B) {
    const int c = CompareMarkupRows(A, B, ASort);
    return AAscending ? c < 0 : c > 0;
  });
  return rows;
}

QStringList TMarkupTable::Authors() const {
  QStringList authors;
  for (const TMarkupRow& row : FRows)
    if (!authors.contains(row.Author)) authors.append(row.Author);
  return authors;
}
