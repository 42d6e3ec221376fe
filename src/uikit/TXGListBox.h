#ifndef SKETRA_UIKIT_TXGLISTBOX_H_
#define SKETRA_UIKIT_TXGLISTBOX_H_

#include <QWidget>
#include <functional>

#include "uikit/IScrollIntf.h"
#include "uikit/THintControl.h"
#include "uikit/XGShape.h"

class TXGScrollBar;

enum TTextDirection { td_Hor, td_Ver };
enum TIconImageType { IT_Min, IT_Max, IT_State };
enum TIconFlashType { FT_Default, FT_Top, FT_Right };

// Rows are addressed by their index (the list is flat).
using TOnGetIconImage = std::function<void(QObject* Sender, int Node, TIconImageType AIconImageType,
                                           QImage& AGraphic, TIconFlashType& AFlashType)>;
using TOnGetTextString = std::function<void(QObject* Sender, int Node, int& ALineCount, int ALineIndex,
                                            QString& ATextString, QColor& ATextColor)>;
using TOnDrawNode = std::function<void(QObject* Sender, QPainter& ACanvas, int Node, const QRect& ACellRect)>;

// Owner-painted flat list of `DataCount` rows, `ItemHeight` pixels each; only the rows in view are
// painted. Scrolled by a linked skinned scroll bar instead of a system one.
class TXGListBox : public QWidget, public IScrollIntf {
 public:
  explicit TXGListBox(QWidget* parent = nullptr);
  ~TXGListBox() override;

  int DataCount() const { return FDataCount; }
  void SetDataCount(int n);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int h);
  int ItemIndex() const { return FSelected; }
  // Outside 0..count-1 clears the selection; otherwise the row becomes the top row, selected.
  void SetItemIndex(int i);
  int TempHotIndex() const { return FTempHotIndex; }
  void SetTempHotIndex(int i);
  int MouseIndex() const { return FMouseIndex; }
  bool IsMouseEnter() const { return FIsMouseEnter; }
  TXGScrollBar* VertScrollBar() const { return FVertScrollBar; }
  void SetVertScrollBar(TXGScrollBar* ABar);
  int OffsetY() const { return FOffsetY; }
  int TotalHeight() const { return FDataCount * FItemHeight; }

  int GetNodeByIndex(int i) const { return i >= 0 && i < FDataCount ? i : -1; }
  int RowAt(const QPoint& p) const;
  QRect RowRect(int i) const;
  void ShowMyHint(const QString& AHint, const QPoint& APos);
  void CloseHint();
  THintControl& Hint() { return FHint; }
  void UpdateScrollBar();
  void NotifyScrollPos(double APercent);

  void GetScrollRange(int& ATotal, int& AStep, TXGScrollBarStyle AStyle) override;
  void SetScrollPercent(QObject* ASender, double APercent) override;

  // Look (values at creation as the sheet list expects them).
  int LeftOffset = 4;
  int TopOffset = 4;
  int NormalIconSize = 32;
  int StateIconSize = 14;
  bool IsShowStateIcon = false;
  TIconImageType IconImageType = IT_Min;
  int IconRadius = 0;
  int Radius = 0;
  TTextDirection TextDirection = td_Hor;
  QColor Color = Qt::white;
  QColor SelectColor = XGColor(0xA8EBFD);
  QColor SelectFrameColor = XGColor(0xA8EBFD);
  QColor MouseColor = XGColor(0xC1F0FC);
  QColor HotFrameColor = XGColor(0xC1F0FC);
  QColor FrameColor = XGColor(0xE7E4E1);
  bool IsInterlacedColor = false;
  QColor OddColor = XGColor(0xF9EFE3);
  QColor EvenColor = XGColor(0xFBF7EF);
  bool IsMouseClearSelection = true;
  bool AllowMouseSelelect = true;
  bool RightClickSelect = false;

  TOnGetIconImage OnGetIconImage;
  TOnGetTextString OnGetTextString;
  TOnDrawNode OnBeginDrawNode;
  TOnDrawNode OnDrawNode;
  std::function<void(QObject*)> OnMouseIndexChange;
  std::function<void(QObject*)> OnSelectionChange;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void PaintRow(QPainter& p, int i, const QRect& r);
  void SetOffsetY(int y);
  int MaxOffsetY() const;
  void SelectRow(int i);

  int FDataCount = 0;
  int FItemHeight = 18;
  int FSelected = -1;
  int FTempHotIndex = -1;
  int FMouseIndex = -1;
  bool FIsMouseEnter = false;
  int FOffsetY = 0;
  TXGScrollBar* FVertScrollBar = nullptr;
  THintControl FHint;
};

#endif  // SKETRA_UIKIT_TXGLISTBOX_H_
