#include "editor/TMarkupListPanel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>

#include "canvas/T2DDrawPanel.h"
#include "drawing/T2DDrawObjectItem.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGListBox.h"
#include "uikit/TXGMenuItem.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGScrollBar.h"
#include "uikit/TXGToolButton.h"
#include "uikit/XGFonts.h"
#include "uikit/XGShape.h"

namespace {

// The kit's colours, as the sheet list uses them.
constexpr unsigned kPanelColor = 0xF3EFEA;
constexpr unsigned kStripColor = 0xE3D4CA;
constexpr unsigned kSelectedColor = 0xF1DFC8;
constexpr int kCaptionHeight = 18;
constexpr int kFilterHeight = 24;
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 40;

struct TColumn {
  TMarkupColumn Column;
  const char* Caption;
  int Left;  // pixels from the row's left; the last column runs to the right edge
};
const TColumn kColumns[] = {
    {TMarkupColumn::Sheet, "硫酸纸", 4}, {TMarkupColumn::Author, "作者", 130},
    {TMarkupColumn::Kind, "类型", 220},  {TMarkupColumn::Text, "文字", 290},
    {TMarkupColumn::Voice, "语音", 430}, {TMarkupColumn::Position, "位置", 470},
};

// The header strip: column captions; a click sorts by the column, a second click turns the order.
class THeaderStrip : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(QPainter&, const QRect&)> OnPaint;
  std::function<void(int AX)> OnClick;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (OnPaint) OnPaint(p, rect());
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && OnClick) OnClick(e->position().toPoint().x());
  }
};

// The columns are laid out for a list this wide and scale with the list.
constexpr double kDesignWidth = 546;

int ColumnLeft(int AColumn, int AWidth) {
  return AColumn == 0 ? kColumns[0].Left : static_cast<int>(kColumns[AColumn].Left * AWidth / kDesignWidth);
}

QColor ScreenColor(quint32 AArgb) {
  return QColor((AArgb >> 16) & 0xFF, (AArgb >> 8) & 0xFF, AArgb & 0xFF);
}

QString PositionText(const QRectF& R) {
  return QStringLiteral("%1,%2").arg(qRound(R.left())).arg(qRound(R.top()));
}

QString OneLine(const QString& AText) {
  QString t = AText;
  t.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return t.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

TXGToolButton* FilterButton(QWidget* AParent, const char* AName) {
  auto* b = new TXGToolButton(AParent);
  b->setObjectName(QString::fromLatin1(AName));
  b->SetIsShowCaption(true);
  b->SetColor(XGColor(kPanelColor));
  b->SetFrameColor(XGColor(0xC8B9B0));
  b->SetHotBkColor(XGColor(kSelectedColor));
  b->SetIsHotBkColor(true);
  b->setFont(XGUiFont(12));
  return b;
}

}  // namespace

TMarkupListPanel::TMarkupListPanel(T2DDrawPanel* APanel, QWidget* AParent)
    : TXGGroupBox(AParent), FPanel(APanel) {
  setObjectName(QStringLiteral("GBMarkupList"));
  SetCaption(QStringLiteral("标注列表"));
  SetFixHeight(kCaptionHeight);
  SetFixColor(XGColor(kStripColor));
  SetFrameColor(XGColor(0x928377));
  SetLineColor(XGColor(0xC8B9B0));
  SetColor(XGColor(kPanelColor));
  SetRadius(0);
  resize(560, 420);

  FBtnSheet = FilterButton(this, "BtnMarkupSheet");
  FBtnAuthor = FilterButton(this, "BtnMarkupAuthor");
  FBtnKind = FilterButton(this, "BtnMarkupKind");
  FMenuSheet = std::make_unique<TXGPopupMenu>(this);
  FMenuAuthor = std::make_unique<TXGPopupMenu>(this);
  FMenuKind = std::make_unique<TXGPopupMenu>(this);
  const auto dropAt = [this](TXGToolButton* AButton, TXGPopupMenu* AMenu) {
    AButton->OnClick = [this, AButton, AMenu](QWidget*) {
      RebuildFilterMenus();
      const QPoint at = AButton->mapToGlobal(QPoint(0, AButton->height()));
      AMenu->Popup(at.x(), at.y());
    };
  };
  dropAt(FBtnSheet, FMenuSheet.get());
  dropAt(FBtnAuthor, FMenuAuthor.get());
  dropAt(FBtnKind, FMenuKind.get());

  FBtnClose = new TXGToolButton(this);
  FBtnClose->setObjectName(QStringLiteral("BtnMarkupClose"));
  FBtnClose->resize(16, 16);
  FBtnClose->SetColor(XGColor(kStripColor));
  FBtnClose->SetHotBkColor(XGColor(kStripColor));
  FBtnClose->SetIsShowCaption(true);
  FBtnClose->SetCaption(QStringLiteral("×"));
  FBtnClose->OnClick = [this](QWidget*) {
    hide();
    if (OnClose) OnClose();
  };

  auto* header = new THeaderStrip(this);
  header->setObjectName(QStringLiteral("MarkupListHeader"));
  header->OnPaint = [this](QPainter& p, const QRect& r) { DrawHeader(p, r); };
  header->OnClick = [this](int AX) {
    const TColumn* hit = &kColumns[0];
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
      if (AX >= ColumnLeft(c, FList->width())) hit = &kColumns[c];
    SortBy(hit->Column, hit->Column == FSortColumn ? !FSortAscending : true);
  };
  FHeader = header;

  FList = new TXGListBox(this);
  FList->setObjectName(QStringLiteral("MarkupListBox"));
  FList->Color = XGColor(kPanelColor);
  FList->SelectColor = FList->SelectFrameColor = XGColor(kPanelColor);
  FList->MouseColor = FList->HotFrameColor = XGColor(kPanelColor);
  FList->setFont(XGUiFont(12));
  FList->SetItemHeight(kRowHeight);
  FList->OnDrawNode = [this](QObject*, QPainter& p, int ARow, const QRect& ACell) {
    DrawRow(p, ARow, ACell);
  };
  FList->OnSelectionChange = [this](QObject*) {
    if (FList->ItemIndex() >= 0) ChooseRow(FList->ItemIndex());
  };
  FScrollBar = new TXGScrollBar(this);
  FScrollBar->setObjectName(QStringLiteral("ScrollBarMarkupList"));
  FScrollBar->resize(11, 200);
  FScrollBar->SetColor(XGColor(kPanelColor));
  FList->SetVertScrollBar(FScrollBar);

  FOutlineTimer.setSingleShot(true);
  FOutlineTimer.setInterval(kOutlineMs);
  QObject::connect(&FOutlineTimer, &QTimer::timeout, this, [this] {
    FOutlineVisible = false;
    if (OnOutlineChanged) OnOutlineChanged();
  });
  Layout();
  Refresh();
}

TMarkupListPanel::~TMarkupListPanel() = default;

void TMarkupListPanel::resizeEvent(QResizeEvent* e) {
  TXGGroupBox::resizeEvent(e);
  Layout();
}

void TMarkupListPanel::Layout() {
  const int w = width();
  int top = kCaptionHeight + 4;
  const int bw = (w - 16) / 3;
  FBtnSheet->setGeometry(4, top, bw, kFilterHeight - 4);
  FBtnAuthor->setGeometry(8 + bw, top, bw, kFilterHeight - 4);
  FBtnKind->setGeometry(12 + 2 * bw, top, bw, kFilterHeight - 4);
  top += kFilterHeight;
  FHeader->setGeometry(1, top, w - 2, kHeaderHeight);
  top += kHeaderHeight;
  FList->setGeometry(1, top, w - 14, height() - top - 2);
  FScrollBar->setGeometry(w - 12, top, 11, height() - top - 2);
  FBtnClose->move(w - 19, 1);
}

void TMarkupListPanel::Refresh() {
  std::vector<const TSketraLayer*> sheets;
  const TPaperLayerList& list = FPanel->PaperLayerList();
  for (int i = 0; i < list.Count(); ++i) sheets.push_back(list.Items(i));
  // The chosen row follows its item through the rebuild.
  const T2DDrawObjectItem* chosen =
      FList->ItemIndex() >= 0 && FList->ItemIndex() < RowCount() ? Row(FList->ItemIndex()).Item : nullptr;
  FTable.Build(sheets);
  // A filter on a sheet that is gone lets every sheet through again.
  if (FFilter.BySheet && std::none_of(sheets.begin(), sheets.end(), [&](const TSketraLayer* s) {
        return s->Config()->PaperID() == FFilter.PaperID;
      }))
    FFilter.BySheet = false;
  FRows = FTable.View(FFilter, FSortColumn, FSortAscending);
  FList->SetDataCount(RowCount());
  int again = -1;
  for (int i = 0; i < RowCount() && chosen != nullptr; ++i)
    if (Row(i).Item == chosen) again = i;
  if (again < 0) {
    FList->SetItemIndex(-1);
  } else if (again != FList->ItemIndex()) {
    const auto keep = std::exchange(FList->OnSelectionChange, {});
    FList->SetItemIndex(again);
    FList->OnSelectionChange = keep;
  }
  FList->UpdateScrollBar();
  FList->update();
  FHeader->update();
  UpdateFilterCaptions();
}

void TMarkupListPanel::SetFilter(const TMarkupFilter& AFilter) {
  FFilter = AFilter;
  Refresh();
}

void TMarkupListPanel::SortBy(TMarkupColumn AColumn, bool AAscending) {
  FSortColumn = AColumn;
  FSortAscending = AAscending;
  Refresh();
}

void TMarkupListPanel::UpdateFilterCaptions() {
  QString sheet = QStringLiteral("全部硫酸纸");
  if (FFilter.BySheet)
    for (const TMarkupRow& r : FTable.Rows())
      if (r.PaperID == FFilter.PaperID) sheet = r.SheetName;
  FBtnSheet->SetCaption(sheet + QStringLiteral(" ▾"));
  FBtnAuthor->SetCaption((FFilter.Author.isEmpty() ? QStringLiteral("全部作者") : FFilter.Author) +
                         QStringLiteral(" ▾"));
  FBtnKind->SetCaption((FFilter.ByKind ? MarkupKindCaption(FFilter.Kind) : QStringLiteral("全部类型")) +
                       QStringLiteral(" ▾"));
}

void TMarkupListPanel::RebuildFilterMenus() {
  FMenuSheet->Items().Clear();
  FMenuSheet->Items().Add(QStringLiteral("全部硫酸纸"), [this](TXGMenuItem*) {
    TMarkupFilter f = FFilter;
    f.BySheet = false;
    SetFilter(f);
  });
  const TPaperLayerList& list = FPanel->PaperLayerList();
  for (int i = list.Count() - 1; i >= 0; --i) {
    const qint32 id = list.Items(i)->Config()->PaperID();
    FMenuSheet->Items().Add(list.Items(i)->Config()->PaperName(), [this, id](TXGMenuItem*) {
      TMarkupFilter f = FFilter;
      f.BySheet = true;
      f.PaperID = id;
      SetFilter(f);
    });
  }
  FMenuAuthor->Items().Clear();
  FMenuAuthor->Items().Add(QStringLiteral("全部作者"), [this](TXGMenuItem*) {
    TMarkupFilter f = FFilter;
    f.Author.clear();
    SetFilter(f);
  });
  for (const QString& author : FTable.Authors()) {
    if (author.isEmpty()) continue;
    FMenuAuthor->Items().Add(author, [this, author](TXGMenuItem*) {
      TMarkupFilter f = FFilter;
      f.Author = author;
      SetFilter(f);
    });
  }
  FMenuKind->Items().Clear();
  FMenuKind->Items().Add(QStringLiteral("全部类型"), [this](TXGMenuItem*) {
    TMarkupFilter f = FFilter;
    f.ByKind = false;
    SetFilter(f);
  });
  for (int k = 0; k <= static_cast<int>(TMarkupKind::Voice); ++k) {
    const auto kind = static_cast<TMarkupKind>(k);
    FMenuKind->Items().Add(MarkupKindCaption(kind), [this, kind](TXGMenuItem*) {
      TMarkupFilter f = FFilter;
      f.ByKind = true;
      f.Kind = kind;
      SetFilter(f);
    });
  }
}

void TMarkupListPanel::DrawHeader(QPainter& p, const QRect& r) {
  p.fillRect(r, XGColor(kStripColor));
  p.setFont(XGUiFont(12));
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
    const TColumn& c = kColumns[i];
    QString caption = QString::fromUtf8(c.Caption);
    if (c.Column == FSortColumn) caption += FSortAscending ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
    p.setPen(Qt::black);
    p.drawText(QRect(r.left() + ColumnLeft(i, FList->width()), r.top(), 120, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, caption);
  }
}

void TMarkupListPanel::DrawRow(QPainter& p, int ARow, const QRect& cell) {
  if (ARow < 0 || ARow >= RowCount()) return;
  const TMarkupRow& row = Row(ARow);
  if (ARow == FList->ItemIndex()) p.fillRect(cell, XGColor(kSelectedColor));
  // Rows of hidden sheets are greyed.
  const QColor ink = row.SheetVisible ? QColor(Qt::black) : XGColor(0xA0A0A0);
  const QColor soft = row.SheetVisible ? XGColor(0x777777) : XGColor(0xB8B8B8);
  const int top = cell.top() + 4, line = 16;
  QRect swatch(cell.left() + kColumns[0].Left, top + 2, 12, 12);
  p.fillRect(swatch,
             row.SheetVisible ? ScreenColor(row.SheetColor) : ScreenColor(row.SheetColor).lighter(160));
  p.setPen(XGColor(0x5C6262));
  p.drawRect(swatch.adjusted(0, 0, -1, -1));
  const QFontMetrics fm(p.font());
  const auto text = [&](int AColumn, int ATop, const QString& AText, const QColor& AColor, int AIndent = 0) {
    const int left = cell.left() + kColumns[AColumn].Left + AIndent;
    const int right = AColumn + 1 < static_cast<int>(std::size(kColumns))
                          ? cell.left() + kColumns[AColumn + 1].Left - 4
                          : cell.right() - 2;
    p.setPen(AColor);
    p.drawText(QRect(left, ATop, right - left, line), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(AText, Qt::ElideRight, right - left));
  };
  text(0, top, row.SheetName, ink, 16);
  text(1, top,
       row.AuthorID != 0 ? QStringLiteral("%1(%2)").arg(row.Author, QString::number(row.AuthorID))
                         : row.Author,
       row.AuthorID != 0 && row.AuthorID == FPanel->MyOstrelID() && row.SheetVisible ? XGColor(0xDA902E)
                                                                                     : ink);
  text(2, top, MarkupKindCaption(row.Kind), ink);
  text(3, top, OneLine(row.Text), ink);
  text(4, top, row.VoiceSeconds >= 0 ? QStringLiteral("%1秒").arg(row.VoiceSeconds) : QString(), ink);
  text(5, top, PositionText(row.Position), soft);
  text(0, top + line, row.SheetVisible ? QString() : QStringLiteral("(已隐藏)"), soft, 16);
  p.setPen(XGColor(0xD0D0D0));
  p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
}

namespace {

// The parts of AFree left of, right of, above and below ACovered (some may be empty).
std::array<QRect, 4> PartsBeside(const QRect& AFree, const QRect& ACovered) {
  return {QRect(QPoint(AFree.left(), AFree.top()), QPoint(ACovered.left() - 1, AFree.bottom())),
          QRect(QPoint(ACovered.right() + 1, AFree.top()), QPoint(AFree.right(), AFree.bottom())),
          QRect(QPoint(AFree.left(), AFree.top()), QPoint(AFree.right(), ACovered.top() - 1)),
          QRect(QPoint(AFree.left(), ACovered.bottom() + 1), QPoint(AFree.right(), AFree.bottom()))};
}

// The largest of the parts at least ANeed in size; AElse when none is.
QRect LargestPart(const std::array<QRect, 4>& AParts, const QSizeF& ANeed, const QRect& AElse) {
  QRect best = AElse;
  qint64 bestArea = 0;
  for (const QRect& part : AParts) {
    if (!part.isValid() || part.width() < ANeed.width() || part.height() < ANeed.height()) continue;
    const qint64 area = qint64{part.width()} * part.height();
    if (area > bestArea) {
      best = part;
      bestArea = area;
    }
  }
  return best;
}

}  // namespace

// Centres the item in a part of the view no panel covers, one it fits in where there is one; else in
// the view beside the other panels, and this panel moves off it.
void TMarkupListPanel::ScrollViewTo(const QRectF& ARect) {
  const std::vector<QRect> covered = CoveredView ? CoveredView() : std::vector<QRect>();
  QRect free(0, 0, FPanel->ViewWidth(), FPanel->ViewHeight());
  for (size_t i = 1; i < covered.size(); ++i)
    if (free.intersects(covered[i])) free = LargestPart(PartsBeside(free, covered[i]), QSizeF(1, 1), free);
  const double scale = FPanel->Scale();
  QRect target = free;
  if (!covered.empty() && free.intersects(covered.front()))
    target = LargestPart(PartsBeside(free, covered.front()), ARect.size() * scale + QSizeF(24, 24), free);
  const QPointF centre = ARect.center();
  const QPointF at = QRectF(target).center();
  FPanel->SetScrollPosition(centre.x() * scale - at.x(), centre.y() * scale - at.y());
  MoveOffItem(ARect);
}

void TMarkupListPanel::MoveOffItem(const QRectF& ARect) {
  if (!CoveredView) return;
  const std::vector<QRect> covered = CoveredView();
  if (covered.empty()) return;
  const QRect own = covered.front();
  const TFloatRect picture = FPanel->PictureViewRect();
  const double scale = FPanel->Scale();
  // The outline's margin and pen around the item.
  const QRectF item = QRectF(picture.Left + ARect.left() * scale, picture.Top + ARect.top() * scale,
                             ARect.width() * scale, ARect.height() * scale)
                          .adjusted(-10, -10, 10, 10);
  if (!item.intersects(QRectF(own))) return;
  const QRect view(0, 0, FPanel->ViewWidth(), FPanel->ViewHeight());
  // The view's right edge minus whatever panel sits along it.
  int right = view.right();
  for (size_t i = 1; i < covered.size(); ++i)
    if (covered[i].right() >= view.right() - 20) right = std::min(right, covered[i].left() - 1);
  const QRect spot = item.toAlignedRect();
  const auto fits = [&](const QRect& APlace) {
    if (!view.contains(APlace) || APlace.intersects(spot)) return false;
    for (size_t i = 1; i < covered.size(); ++i)
      if (APlace.intersects(covered[i])) return false;
    return true;
  };
  const int w = own.width(), h = own.height();
  std::vector<QRect> places{QRect(8, 4, w, h), QRect(8, view.bottom() - h - 4, w, h),
                            QRect(right - w - 4, 4, w, h), QRect(right - w - 4, view.bottom() - h - 4, w, h)};
  // In a small window no corner may be free: then above or below the item, as tall as the room there.
  const int above = spot.top() - 4 - 4, below = view.bottom() - spot.bottom() - 4 - 4;
  if (above >= kMinHeight) places.emplace_back(own.left(), 4, w, std::min(h, above));
  if (below >= kMinHeight) places.emplace_back(own.left(), spot.bottom() + 4, w, std::min(h, below));
  for (const QRect& place : places) {
    if (!fits(place)) continue;
    setGeometry(QRect(pos() + (place.topLeft() - own.topLeft()), place.size()));
    return;
  }
}

bool TMarkupListPanel::IsLive(const TMarkupRow& ARow) const {
  const TPaperLayerList& sheets = FPanel->PaperLayerList();
  for (int i = 0; i < sheets.Count(); ++i) {
    if (sheets.Items(i) != ARow.Sheet) continue;
    const T2DDrawObjectList& items = ARow.Sheet->DrawObjectList();
    for (int k = 0; k < items.Count(); ++k)
      if (items.Items(k) == ARow.Item) return true;
  }
  return false;
}

void TMarkupListPanel::ChooseRow(int AIndex) {
  if (AIndex < 0 || AIndex >= RowCount()) return;
  // The rows are rebuilt just after a change; until then a row may name an item or sheet that is gone.
  if (!IsLive(Row(AIndex))) {
    Refresh();
    return;
  }
  const TMarkupRow row = Row(AIndex);
  auto* sheet = const_cast<TSketraLayer*>(row.Sheet);
  auto* item = const_cast<T2DDrawObjectItem*>(row.Item);
  if (FList->ItemIndex() != AIndex) {
    const auto keep = std::exchange(FList->OnSelectionChange, {});
    FList->SetItemIndex(AIndex);
    FList->OnSelectionChange = keep;
  }
  // Hidden sheets are listed but not shown.
  if (!row.SheetVisible) {
    FLastChoice = TChoice::None;
    FList->update();
    return;
  }
  ScrollViewTo(row.Position);
  if (sheet == FPanel->CurPaperLayer() && sheet->CanEdit()) {
    FPanel->ClearSelection();
    FPanel->SetCurDrawObject(item);
    FPanel->AttachToFrame(item);
    FOutlineVisible = false;
    FLastChoice = TChoice::Framed;
  } else {
    FOutline = row.Position;
    FOutlineVisible = true;
    FOutlineTimer.start();
    FLastChoice = TChoice::Outlined;
  }
  FPanel->RepaintView();
  if (OnOutlineChanged) OnOutlineChanged();
  if (row.Kind == TMarkupKind::Voice && OnPlayVoice) OnPlayVoice(row);
  FList->update();
}
