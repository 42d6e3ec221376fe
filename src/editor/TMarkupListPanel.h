#pragma once

#include <QRectF>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "canvas/TMarkupTable.h"
#include "uikit/TXGGroupBox.h"

class T2DDrawPanel;
class TXGListBox;
class TXGPopupMenu;
class TXGScrollBar;
class TXGToolButton;

// The markup list: one row per item of every sheet, with its sheet, author, kind, text, voice length
// and position; filtered by sheet, author and kind, sorted by any column. Choosing a row frames the
// item when the user may edit it on the current sheet, or outlines it briefly otherwise.
class TMarkupListPanel : public TXGGroupBox {
 public:
  explicit TMarkupListPanel(T2DDrawPanel* APanel, QWidget* AParent = nullptr);
  ~TMarkupListPanel() override;

  // Builds the rows again from the sheets; the editor calls it whenever items or sheets change.
  void Refresh();
  void SetFilter(const TMarkupFilter& AFilter);
  const TMarkupFilter& Filter() const { return FFilter; }
  void SortBy(TMarkupColumn AColumn, bool AAscending);
  TMarkupColumn SortColumn() const { return FSortColumn; }
  bool SortAscending() const { return FSortAscending; }

  int RowCount() const { return static_cast<int>(FRows.size()); }
  const TMarkupRow& Row(int AIndex) const { return FRows[static_cast<size_t>(AIndex)]; }
  // The rows as shown, for export.
  const std::vector<TMarkupRow>& Rows() const { return FRows; }
  TXGListBox* ListBox() const { return FList; }

  // What choosing a row did.
  enum class TChoice { None, Framed, Outlined };
  void ChooseRow(int AIndex);
  TChoice LastChoice() const { return FLastChoice; }
  // The outline shown, in picture coordinates; empty when none.
  QRectF Outline() const { return FOutlineVisible ? FOutline : QRectF(); }

  // A voice note's row was chosen: the editor plays it.
  std::function<void(const TMarkupRow& ARow)> OnPlayVoice;
  // The view must show the outline (or its end).
  std::function<void()> OnOutlineChanged;
  // The close button of the caption strip.
  std::function<void()> OnClose;
  // Where the window's panels cover the view, in the view's coordinates: this panel first, then the
  // others. Choosing a row brings its item into the part left free and, where the view cannot scroll
  // that far, moves this panel off it.
  std::function<std::vector<QRect>()> CoveredView;

  static constexpr int kOutlineMs = 1500;
  // The least height the panel keeps when it makes room for an item.
  static constexpr int kMinHeight = 160;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Layout();
  void DrawRow(QPainter& APainter, int ARow, const QRect& ACell);
  void DrawHeader(QPainter& APainter, const QRect& ARect);
  void RebuildFilterMenus();
  void UpdateFilterCaptions();
  void ScrollViewTo(const QRectF& ARect);
  // Moves the panel off the item at ARect when it covers it: to a free corner of the view, else above
  // or below the item.
  void MoveOffItem(const QRectF& ARect);
  // The row's sheet is still the panel's and its item still one of the sheet's live items.
  bool IsLive(const TMarkupRow& ARow) const;

  T2DDrawPanel* FPanel;
  TMarkupTable FTable;
  std::vector<TMarkupRow> FRows;
  TMarkupFilter FFilter;
  TMarkupColumn FSortColumn = TMarkupColumn::Sheet;
  bool FSortAscending = true;
  TChoice FLastChoice = TChoice::None;
  QRectF FOutline;
  bool FOutlineVisible = false;
  QTimer FOutlineTimer;

  QWidget* FHeader = nullptr;
  TXGListBox* FList = nullptr;
  TXGScrollBar* FScrollBar = nullptr;
  TXGToolButton* FBtnSheet = nullptr;
  TXGToolButton* FBtnAuthor = nullptr;
  TXGToolButton* FBtnKind = nullptr;
  TXGToolButton* FBtnClose = nullptr;
  std::unique_ptr<TXGPopupMenu> FMenuSheet, FMenuAuthor, FMenuKind;
};
