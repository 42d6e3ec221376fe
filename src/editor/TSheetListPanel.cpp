// The sheet list panel: one row per sheet (top sheet first), showing, hiding, reordering, renaming,
// deleting, creating and re-downloading sheets, and the panel's own placing and height.
#include "editor/TSheetListPanel.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "canvas/T2DDrawPanel.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "cloud/TSketraCloud.h"
#include "editor/SheetListRows.h"
#include "editor/TBusyCursor.h"
#include "editor/TIniFile.h"
#include "editor/TPaperListBox.h"
#include "editor/TSheetHolds.h"
#include "editor/TVclInputBoxForm.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/TWashStrengthBar.h"
#include "editor/TfrmSetPaperColor.h"
#include "host/SketraUtils.h"
#include "host/TConfigPath.h"
#include "host/TOstrelSkinMgr.h"
#include "platform/raster/TColor32.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGGroupBox.h"
#include "uikit/TXGMenuItem.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGScrollBar.h"
#include "uikit/TXGToolButton.h"
#include "uikit/XGFonts.h"
#include "uikit/XGShape.h"

namespace {

constexpr unsigned kPaperBoxColor = 0xF3EFEA;
constexpr int kRowHeight = 68;
constexpr int kEyeColumn = 24;
constexpr int kNameLeft = 120;
constexpr int kSizeBand = 3;
constexpr int kMaxNameLength = 17;

// The user's name as the session holds it: at most ASize characters, up to the first zero.
QString SignText(const char16_t* AText, int ASize) {
  int n = 0;
  while (n < ASize && AText[n] != 0) ++n;
  return QString::fromUtf16(AText, n);
}

// Hands the panel's mouse and resize events to the part.
class TPaperBoxHook : public QObject {
 public:
  TPaperBoxHook(QObject* AParent, std::function<bool(QEvent*)> AHandler)
      : QObject(AParent), FHandler(std::move(AHandler)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override { return FHandler(e); }

 private:
  std::function<bool(QEvent*)> FHandler;
};

}  // namespace

TSheetListPanel::TSheetListPanel(QWidget& AOwner, QWidget& AParent, QWidget& ADrawArea,
                                 TPaintBox32Ex& APaintBox, T2DDrawPanel& ADrawPanel, TSketraCloud& ACloud,
                                 const TRspDownPaperProject& AProjectInfo, TSheetHolds& AHolds,
                                 TSheetListHost& AHost)
    : FOwner(AOwner),
      FParent(AParent),
      FDrawArea(ADrawArea),
      FPaintBox(APaintBox),
      FDrawPanel(ADrawPanel),
      FCloud(ACloud),
      FProjectInfo(AProjectInfo),
      FHolds(AHolds),
      FHost(AHost),
      FSettings(ADrawPanel, ACloud, AProjectInfo, *this) {
  BuildPaperList();
}

TSheetListPanel::~TSheetListPanel() {
  // The panel's widgets call back into this part: they go with it.
  FPpMenuPaper.reset();
  delete FGBPaperList;
  delete FPnlShowPaperList;
}

// ---- building ------------------------------------------------------------------------------------

void TSheetListPanel::BuildPaperList() {
  const QColor panel = XGColor(kPaperBoxColor);
  FGBPaperList = new TXGGroupBox(&FParent);
  FGBPaperList->setObjectName(QStringLiteral("GBPaperList"));
  FGBPaperList->SetCaption(QStringLiteral("硫酸纸列表"));
  FGBPaperList->SetFixHeight(18);
  FGBPaperList->SetFixColor(XGColor(0xE3D4CA));
  FGBPaperList->SetFrameColor(XGColor(0x928377));
  FGBPaperList->SetLineColor(XGColor(0xC8B9B0));
  FGBPaperList->SetColor(panel);
  FGBPaperList->SetRadius(0);
  FGBPaperList->setMouseTracking(true);
  FGBPaperList->resize(252, 380);
  FGBPaperList->hide();

  FPaperListBox = new TPaperListBox(FGBPaperList);
  FPaperListBox->setObjectName(QStringLiteral("PaperListBox"));
  FPaperListBox->Color = panel;
  FPaperListBox->setFont(XGUiFont(11));
  FPaperListBox->SetItemHeight(kRowHeight);
  FScrollBarPaperList = new TXGScrollBar(FGBPaperList);
  FScrollBarPaperList->setObjectName(QStringLiteral("ScrollBarPaperList"));
  FScrollBarPaperList->resize(11, 200);
  FScrollBarPaperList->SetColor(panel);
  FPaperListBox->SetVertScrollBar(FScrollBarPaperList);

  FBtnClose = new TXGToolButton(FGBPaperList);
  FBtnClose->setObjectName(QStringLiteral("BtnClose"));
  FBtnClose->resize(16, 16);
  FBtnClose->SetColor(XGColor(0xE3D4CA));
  FBtnClose->SetHotBkColor(XGColor(0xE3D4CA));
  FBtnClose->SetFrameColor(XGColor(0xE3D4CA));
  FBtnClose->SetHotFrameColor(XGColor(0xE3D4CA));
  FBtnClose->SetShowFrame(false);
  const QString images = TOstrelSkinMgr::Instance().EditorImgPath();
  FBtnClose->SetDefaultIcon(XGLoadPicture(images + QStringLiteral("PaperList-Spread2.png")));
  FBtnClose->SetHotIcon(XGLoadPicture(images + QStringLiteral("PaperList-Spread3.png")));
  FBtnClose->OnClick = [this](QWidget*) { BtnCloseClick(); };

  FWashStrengthBar = new TWashStrengthBar(FGBPaperList);
  FWashStrengthBar->setObjectName(QStringLiteral("WashStrengthBar"));
  FWashStrengthBar->setToolTip(QStringLiteral("硫酸纸底色浓度"));
  FWashStrengthBar->SetValue(kDefaultWashStrength);
  FDrawPanel.SetWashStrength(kDefaultWashStrength);
  FWashStrengthBar->OnChange = [this](int AValue) { FDrawPanel.SetWashStrength(AValue); };
  FWashStrengthBar->OnChanged = [this](int) { SaveWashStrength(); };

  FPnlShowPaperList = new TXGPanel(&FParent);
  FPnlShowPaperList->setObjectName(QStringLiteral("pnlShowPaperList"));
  FPnlShowPaperList->SetShowFrame(false);
  FPnlShowPaperList->resize(13, 13);
  FPnlShowPaperList->hide();
  FBtnShowPaperList = new TXGToolButton(FPnlShowPaperList);
  FBtnShowPaperList->setObjectName(QStringLiteral("btnShowPaperList"));
  FBtnShowPaperList->setGeometry(0, 0, 13, 13);
  FBtnShowPaperList->setToolTip(QStringLiteral("硫酸纸列表"));
  FBtnShowPaperList->SetColor(XGColor(0xE3D4CA));
  FBtnShowPaperList->SetFrameColor(XGColor(0x928377));
  FBtnShowPaperList->SetRadius(0);
  const QImage spread = XGLoadPicture(images + QStringLiteral("PaperList-Spread2.png"));
  if (!spread.isNull())
    FBtnShowPaperList->SetDefaultIcon(spread.scaled(11, 11, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  FBtnShowPaperList->OnClick = [this](QWidget*) { btnShowPaperListClick(); };

  FPaperListBox->OnDrawNode = [this](QObject*, QPainter& ACanvas, int ARow, const QRect& ACell) {
    PaperListBoxDrawNode(ACanvas, ARow, ACell);
  };
  FPaperListBox->OnMouseDown = [this](Qt::MouseButton AButton, bool ADouble, const QPoint& APos) {
    PaperListBoxMouseDown(AButton, ADouble, APos);
  };
  FPaperListBox->OnMouseMove = [this](const QPoint& APos) { PaperListBoxMouseMove(APos); };
  FPaperListBox->OnMouseUp = [this](Qt::MouseButton AButton, const QPoint& APos) {
    PaperListBoxMouseUp(AButton, APos);
  };
  FPaperListBox->OnDragOver = [this](QObject* ASource, const QPoint& APos) {
    return PaperListBoxDragOver(ASource, APos);
  };
  FPaperListBox->OnDragDrop = [this](QObject* ASource, const QPoint& APos) {
    PaperListBoxDragDrop(ASource, APos);
  };
  FPaperListBox->OnFocusChanging = [this](int ANewRow) { return PaperListBoxFocusChanging(ANewRow); };
  FPaperListBox->OnKeyDown = [this](int AKey, Qt::KeyboardModifiers) { PaperListBoxKeyDown(AKey); };
  FPaperListBox->OnSelectionChange = [this](QObject*) { FSelectedRow = FPaperListBox->ItemIndex(); };
  // A hint belongs to the row it was shown for.
  FPaperListBox->OnMouseIndexChange = [this](QObject*) { FPaperListBox->CloseHint(); };

  FGBPaperList->installEventFilter(new TPaperBoxHook(FGBPaperList, [this](QEvent* e) {
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        GBPaperListMouseDown(m->button(), qRound(m->position().y()));
        return false;
      }
      case QEvent::MouseMove:
        GBPaperListMouseMove(qRound(static_cast<QMouseEvent*>(e)->position().y()));
        return false;
      case QEvent::MouseButtonRelease:
        GBPaperListMouseUp();
        return false;
      case QEvent::Resize:
        LayoutPaperBoxChildren();
        return false;
      default:
        return false;
    }
  }));
  LayoutPaperBoxChildren();

  FPpMenuPaper = std::make_unique<TXGPopupMenu>(FPaperListBox);
  TXGMenuItem& items = FPpMenuPaper->Items();
  FNDeletePaper = items.Add(QStringLiteral("删除硫酸纸"), [this](TXGMenuItem*) { nDeletePaperClick(); });
  FNRenamePaper = items.Add(QStringLiteral("重命名"), [this](TXGMenuItem*) { nRenamePaperClick(); });
  FNRecolorPaper = items.Add(QStringLiteral("更改颜色"), [this](TXGMenuItem*) { nRecolorPaperClick(); });
  items.AddSeparator();
  FNPaperOrder = items.Add(QStringLiteral("位置"));
  FNTop = FNPaperOrder->Add(QStringLiteral("置顶    Ctrl+Shift+["), [this](TXGMenuItem*) { nTopClick(); });
  FNBottom =
      FNPaperOrder->Add(QStringLiteral("置底    Ctrl+Shift+]"), [this](TXGMenuItem*) { nBottomClick(); });
  FNUp = FNPaperOrder->Add(QStringLiteral("上移    Ctrl+["), [this](TXGMenuItem*) { nUpClick(); });
  FNDown = FNPaperOrder->Add(QStringLiteral("下移    Ctrl+]"), [this](TXGMenuItem*) { nDownClick(); });
  items.AddSeparator();
  FNNewPaper = items.Add(QStringLiteral("新增硫酸纸"), [this](TXGMenuItem*) { FHost.BtnPaperPicClick(); });
  FNUpdate = items.Add(QStringLiteral("更新配置"), [this](TXGMenuItem*) { nUpdateClick(); });
  FPpMenuPaper->OnPopup = [this](TXGPopupMenu*) { ppMenuPaperPopup(); };
}

void TSheetListPanel::LayoutPaperBoxChildren() {
  const QRect client = FGBPaperList->ClientArea();
  const int bar = FScrollBarPaperList->width();
  // The lowest pixels stay the panel's own: pressing there drags its height.
  const int height = std::max(0, client.height() - (kSizeBand - 1));
  FPaperListBox->setGeometry(client.left(), client.top(), std::max(0, client.width() - bar), height);
  FScrollBarPaperList->setGeometry(client.left() + client.width() - bar, client.top(), bar, height);
  FPaperListBox->UpdateScrollBar();
  FBtnClose->move(FGBPaperList->width() - FBtnClose->width() - 3, 1);
  // Between the caption and the close button.
  const int left =
      4 + QFontMetrics(FGBPaperList->font()).horizontalAdvance(QStringLiteral("硫酸纸列表")) + 10;
  FWashStrengthBar->setGeometry(left, 1, std::max(40, FBtnClose->x() - 6 - left),
                                FGBPaperList->FixHeight() - 2);
}

// ---- rows ----------------------------------------------------------------------------------------

TSketraLayer* TSheetListPanel::PaperOfRow(int ARow) const {
  const TPaperLayerList& list = FDrawPanel.PaperLayerList();
  if (ARow < 0 || ARow >= list.Count()) return nullptr;
  return list[list.Count() - 1 - ARow];
}

void TSheetListPanel::RefreshPaperList() {
  FPaperListBox->SetDataCount(FDrawPanel.PaperLayerList().Count());
  FPaperListBox->update();
  FPaperListBox->UpdateScrollBar();
  FSelectedRow = FPaperListBox->ItemIndex();
  FHost.MarkupListChanged();
}

void TSheetListPanel::SelectLastIndex() {
  const int rows = FDrawPanel.PaperLayerList().Count();
  // The rows always stand for the sheets there are now.
  if (FPaperListBox->DataCount() != rows) FPaperListBox->SetDataCount(rows);
  if (FLastIndex >= rows) FLastIndex = 0;
  if (FLastIndex >= 0 && FLastIndex < rows)
    FPaperListBox->SetItemIndex(FLastIndex);
  else
    FPaperListBox->SetItemIndex(-1);
  FSelectedRow = FPaperListBox->ItemIndex();
}

void TSheetListPanel::PaperListBoxDrawNode(QPainter& ACanvas, int ARow, const QRect& ACellRect) {
  const TSketraLayer* sheet = PaperOfRow(ARow);
  if (sheet == nullptr) return;
  const TSketraConfigItem* config = sheet->Config();
  // Right and bottom edges as exclusive coordinates.
  const int L = ACellRect.left(), T = ACellRect.top();
  const int R = L + ACellRect.width(), B = T + ACellRect.height();
  ACanvas.save();
  ACanvas.setRenderHint(QPainter::Antialiasing, false);
  if (ARow == FPaperListBox->ItemIndex()) ACanvas.fillRect(QRect(L, T, R - L, B - T), XGColor(0xF1DFC8));

  const QImage& eye = sheet->Visible() ? FAppearPicture : FChooseBoxPicture;
  if (!eye.isNull()) ACanvas.drawImage(QRect(L + 6, T + 28, 13, 13), eye);

  ACanvas.setPen(XGColor(0x5C6262));
  ACanvas.setBrush(SwatchColor(config->Color()));
  ACanvas.drawRect(QRect(QPoint(L + 30, T + 6), QPoint(L + 109, T + 60)));
  ACanvas.setBrush(Qt::NoBrush);

  ACanvas.setFont(FPaperListBox->font());
  const QFontMetrics metrics(FPaperListBox->font());
  const bool uploaded = config->UploadTime() != 0;
  const QRect nameRect(QPoint(L + kNameLeft, T + 5), QPoint(R - 1, B - 1));
  ACanvas.setPen(uploaded ? QColor(Qt::black) : XGColor(0x0000FF));
  ACanvas.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   metrics.elidedText(config->PaperName(), Qt::ElideRight, nameRect.width()));

  const QRect creatorRect(QPoint(L + kNameLeft, T + 25), QPoint(R - 1, B - 1));
  const QString creator =
      QStringLiteral("%1(%2)").arg(ShortCreatorName(config->CreatorName(), metrics, creatorRect.width() - 60),
                                   QString::number(config->CreatorOstrelID()));
  ACanvas.setPen(config->CreatorOstrelID() == FHost.MyOstrelID() ? XGColor(0xDA902E) : XGColor(0x909090));
  ACanvas.drawText(creatorRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, creator);

  ACanvas.setPen(XGColor(0x777777));
  ACanvas.drawText(QRect(QPoint(L + kNameLeft, T + 45), QPoint(R - 1, B - 1)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   uploaded ? TimeStampToStr(config->UploadTime()) : QStringLiteral("未保存"));

  ACanvas.setPen(XGColor(0xD0D0D0));
  ACanvas.drawLine(L, B - 1, R, B - 1);
  ACanvas.drawLine(L + kEyeColumn, T, L + kEyeColumn, B);
  ACanvas.restore();
}

// ---- the mouse on the rows -------------------------------------------------------------------------

void TSheetListPanel::PaperListBoxMouseDown(Qt::MouseButton AButton, bool ADouble, const QPoint& APos) {
  const int row = FPaperListBox->RowAt(APos);
  TSketraLayer* sheet = PaperOfRow(row);
  if (sheet == nullptr) return;
  const QRect cell = FPaperListBox->RowRect(row);
  if (AButton == Qt::LeftButton) {
    if (cell.contains(APos)) FPaperListBox->setCursor(FHost.EditorCursor(4));
    if (APos.x() - cell.left() < kEyeColumn) {
      const bool visible = !sheet->Visible();
      sheet->SetVisible(visible);
      // The current sheet stays current when hidden, so its tip says why it cannot be drawn on.
      if (sheet == CurrentSheet() || CurrentSheet() == nullptr) {
        FDrawPanel.SetCurPaperLayer(nullptr);
        SelectPaperLayer(sheet, visible);
        FHost.UpdateControl();
      }
      FDrawPanel.RepaintView();
      FPaperListBox->update();
      FSettings.SavePaperListVisible();
      FHost.UpdateTipInfo(sheet);
      return;
    }
  }
  if (ADouble && AButton != Qt::RightButton && FPaperListBox->ItemIndex() >= 0) {
    sheet->SetVisible(!sheet->Visible());
    FPaperListBox->update();
    SelectPaperLayer(sheet, sheet->Visible());
    FSettings.SavePaperListVisible();
  }
  FLastIndex = row;
  if (FPaperListBox->ItemIndex() != row) {
    FPaperListBox->SelectRow(row);
    SelectPaperLayer(sheet, sheet->Visible());
    FHost.UpdateControl();
    FSettings.SavePaperListCur();
  }
  FHost.UpdateTipInfo(sheet);
}

void TSheetListPanel::PaperListBoxMouseMove(const QPoint& APos) {
  const int row = FPaperListBox->MouseIndex();
  const TSketraLayer* sheet = PaperOfRow(row);
  if (sheet == nullptr) {
    FPaperListBox->setCursor(Qt::ArrowCursor);
    return;
  }
  const QRect cell = FPaperListBox->RowRect(row);
  const int L = cell.left(), T = cell.top(), R = L + cell.width();
  const QFontMetrics metrics(FPaperListBox->font());
  const QRect nameBand(L + kNameLeft, T + 5, R - L - kNameLeft, 20);
  const QRect creatorBand(L + kNameLeft, T + 25, R - L - kNameLeft, 20);
  const QString name = sheet->Config()->PaperName();
  if (nameBand.contains(APos) && metrics.horizontalAdvance(name) > nameBand.width()) {
    FPaperListBox->ShowMyHint(name, FPaperListBox->mapToGlobal(QPoint(L + kNameLeft, T + 21)));
  } else if (creatorBand.contains(APos) &&
             metrics.horizontalAdvance(sheet->Config()->CreatorName()) > creatorBand.width()) {
    FPaperListBox->ShowMyHint(CreatorText(sheet->Config()),
                              FPaperListBox->mapToGlobal(QPoint(L + kNameLeft, T + 41)));
  } else {
    FPaperListBox->CloseHint();
  }
  // The grabbing hand of a press stays until the button is let go.
  if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) return;
  if (cell.contains(APos))
    FPaperListBox->setCursor(FHost.EditorCursor(3));
  else
    FPaperListBox->setCursor(Qt::ArrowCursor);
}

void TSheetListPanel::PaperListBoxMouseUp(Qt::MouseButton AButton, const QPoint& APos) {
  const int row = FPaperListBox->RowAt(APos);
  if (row < 0) {
    FPaperListBox->setCursor(Qt::ArrowCursor);
    return;
  }
  if (AButton == Qt::RightButton) {
    const QPoint at = FPaperListBox->mapToGlobal(APos);
    FPpMenuPaper->Popup(at.x(), at.y());
  } else if (AButton == Qt::LeftButton && FPaperListBox->RowRect(row).contains(APos)) {
    FPaperListBox->setCursor(FHost.EditorCursor(3));
  }
}

bool TSheetListPanel::PaperListBoxDragOver(QObject* ASource, const QPoint&) {
  return ASource == FPaperListBox;
}

void TSheetListPanel::PaperListBoxDragDrop(QObject* ASource, const QPoint& APos) {
  if (ASource != FPaperListBox) return;
  // The row the drag started on: a press on the eye column does not select its row.
  const int from = FPaperListBox->DragRow() >= 0 ? FPaperListBox->DragRow() : FLastIndex;
  const int count = FDrawPanel.PaperLayerList().Count();
  if (PaperOfRow(from) == nullptr) return;
  const int row = FPaperListBox->RowAt(APos);
  if (row >= 0) {
    FDrawPanel.MovePaperLayer(count - 1 - from, count - 1 - row);
    FLastIndex = row;
  } else {
    // Below the last row: the bottom of the stack.
    FDrawPanel.MovePaperLayer(count - 1 - from, 0);
    FLastIndex = count - 1;
  }
  SelectLastIndex();
  RefreshPaperList();
  FSettings.SavePaperListSort();
}

bool TSheetListPanel::PaperListBoxFocusChanging(int) {
  // The selection follows the mouse only; the keys cannot move it.
  if (FLastIndex >= 0 && FLastIndex < FPaperListBox->DataCount()) FPaperListBox->SelectRow(FLastIndex);
  FSelectedRow = FPaperListBox->ItemIndex();
  return false;
}

void TSheetListPanel::PaperListBoxKeyDown(int AKey) {
  if (AKey == Qt::Key_Delete) nDeletePaperClick();
}

// ---- the row menu ----------------------------------------------------------------------------------

void TSheetListPanel::ppMenuPaperPopup() {
  const int row = FPaperListBox->ItemIndex();
  const int rows = FPaperListBox->DataCount();
  const TSketraLayer* sheet = PaperOfRow(row);
  const qint32 me = CloudUserID();
  const bool manager = me == FProjectInfo.GroupManagerOstrelID();
  FNRenamePaper->Enabled = sheet != nullptr && (me == sheet->Config()->CreatorOstrelID() || manager);
  FNRecolorPaper->Enabled = FNRenamePaper->Enabled;
  FNDeletePaper->Enabled = FNRenamePaper->Enabled || manager;
  FNPaperOrder->Enabled = rows >= 2 && row >= 0;
  FNTop->Enabled = row > 0;
  FNUp->Enabled = row > 0;
  FNBottom->Enabled = row >= 0 && row < rows - 1;
  FNDown->Enabled = FNBottom->Enabled;
  FNNewPaper->Enabled = true;
  FNUpdate->Enabled = true;
}

void TSheetListPanel::nRenamePaperClick() {
  TSketraLayer* sheet = PaperOfRow(FPaperListBox->ItemIndex());
  if (sheet == nullptr) return;
  // The boxes run event loops of their own: the sheet and its record stay until this is over.
  const TSheetHold hold(FHolds);
  TSketraConfigItem* config = sheet->Config();
  for (;;) {
    QString text = config->PaperName();
    if (!ShowInputBox(QStringLiteral("重命名"), QString(), text, &FOwner, kMaxNameLength)) return;
    if (text == config->PaperName()) return;
    // The host removed the sheet while the box was open; it goes once this command is over.
    if (FHost.IsRemovalPending(config->PaperID())) {
      ShowMessageDlg(QStringLiteral("重命名失败，硫酸纸「%1」已在云端被删除").arg(config->PaperName()),
                     DT_Error, &FOwner);
      return;
    }
    if (!IsPaperNameUnique(text, FDrawPanel.PaperLayerList().IndexOf(sheet))) {
      ShowMessageDlg(QStringLiteral("名称已存在，请修改后重试！"), DT_Error, &FOwner);
      continue;
    }
    // An empty name is refused here: there is no cloud answer to report for it.
    if (text.isEmpty()) {
      ShowMessageDlg(QStringLiteral("重命名失败，名称不能为空"), DT_Error, &FOwner);
      return;
    }
    // The service learns a new sheet's name when the sheet is first saved. A sheet it already knows
    // (it has an id) is renamed there even before its first upload, or the name would be lost.
    if (config->PaperID() == 0 || TBusyCursor::While([&] {
          return FCloud.UpdatePaperProperty(config->PaperID(), text, config->Color());
        })) {
      config->SetPaperName(text);
      FPaperListBox->update();
      return;
    }
    ShowMessageDlg(QStringLiteral("重命名失败，") + FCloud.LastError()->GetShowErrorMsg(), DT_Error, &FOwner);
    return;
  }
}

void TSheetListPanel::nRecolorPaperClick() {
  TSketraLayer* sheet = PaperOfRow(FPaperListBox->ItemIndex());
  if (sheet == nullptr) return;
  // The chooser runs an event loop of its own: the sheet and its record stay until this is over.
  const TSheetHold hold(FHolds);
  TSketraConfigItem* config = sheet->Config();
  quint32 chosen = 0;
  if (!SelectPaperColor(chosen)) return;
  const QString color = QString::number(chosen);
  if (color == config->Color()) return;
  if (FHost.IsRemovalPending(config->PaperID())) {
    ShowMessageDlg(QStringLiteral("更改颜色失败，硫酸纸「%1」已在云端被删除").arg(config->PaperName()),
                   DT_Error, &FOwner);
    return;
  }
  // A sheet the service knows takes the colour there first, with the name it has; a sheet it never
  // heard of is created with its colour when it is first saved.
  if (config->PaperID() != 0 && !TBusyCursor::While([&] {
        return FCloud.UpdatePaperProperty(config->PaperID(), config->PaperName(), color);
      })) {
    ShowMessageDlg(QStringLiteral("更改颜色失败，") + FCloud.LastError()->GetShowErrorMsg(), DT_Error,
                   &FOwner);
    return;
  }
  config->SetColor(color);
  config->SetUpdateTime(static_cast<qint32>(QDateTime::currentSecsSinceEpoch()));
  // A sheet only this program has keeps its colour in its draft until it is saved.
  if (config->PaperID() == 0) sheet->SetModified(true);
  // Only the wash changed: the view lays the washes again over what it keeps of each sheet.
  FDrawPanel.RepaintStack();
  RefreshPaperList();
}

void TSheetListPanel::nDeletePaperClick() {
  TSketraLayer* sheet = PaperOfRow(FPaperListBox->ItemIndex());
  if (sheet == nullptr) return;
  // The boxes run event loops of their own: the sheet and its record stay until this is over.
  const TSheetHold hold(FHolds);
  const TSketraConfigItem* config = sheet->Config();
  // The menu offers the command only to those who may delete; the Delete key reaches here for any
  // row, and asking first only to have the service refuse would tell the user nothing.
  const qint32 me = CloudUserID();
  if (me != config->CreatorOstrelID() && me != FProjectInfo.GroupManagerOstrelID()) {
    ShowMessageDlg(
        QStringLiteral("您无权删除硫酸纸 %1，只有它的创建者和云组组长可以删除。").arg(config->PaperName()),
        DT_Warning, &FOwner);
    return;
  }
  if (ShowMessageDlg(QStringLiteral("是否删除硫酸纸 %1？").arg(config->PaperName()), DT_Ask_YESNO, &FOwner) !=
      DR_Yes)
    return;
  // The host removed it while the question was open: nothing is left to ask of the cloud, and it goes
  // once this command is over.
  if (FHost.IsRemovalPending(config->PaperID())) return;
  // A sheet the service never heard of goes locally.
  if (config->PaperID() != 0 && !TBusyCursor::While([&] {
        return FCloud.DeletePaperLayer(FDrawPanel.ProjectID(), config->PaperID());
      })) {
    ShowMessageDlg(QStringLiteral("删除硫酸纸失败，") + FCloud.LastError()->GetShowErrorMsg(), DT_Error,
                   &FOwner);
    return;
  }
  FHost.DropDraft(sheet);
  FDrawPanel.Remove2DLayer(sheet);
  RefreshPaperList();
  SelectLastIndex();
}

void TSheetListPanel::nUpdateClick() {
  const TSketraLayer* sheet = PaperOfRow(FPaperListBox->ItemIndex());
  // A sheet that exists only here has nothing on the service to fetch.
  if (sheet == nullptr || sheet->Config()->PaperID() <= 0) return;
  FCloud.DownloadConfig(sheet->Config()->PaperID());
}

// ---- showing, hiding and placing the panel ------------------------------------------------------

void TSheetListPanel::btnShowPaperListClick() {
  ShowPaperList(!FIsShowPaperList);
}

void TSheetListPanel::ShowPaperList(bool AShow) {
  FIsShowPaperList = AShow;
  if (!AShow) {
    FGBPaperList->hide();
    FPnlShowPaperList->show();
    LayoutPaperList();
    return;
  }
  if (FGBPaperList->isHidden()) {
    FGBPaperList->show();
    InitPaperBox();
    FGBPaperList->raise();
  }
  RefreshPaperList();
  FPnlShowPaperList->hide();
  CheckPaperListBox();
  SelectLastIndex();
}

void TSheetListPanel::BtnCloseClick() {
  FGBPaperList->hide();
  FPnlShowPaperList->show();
  FIsShowPaperList = false;
  LayoutPaperList();
}

void TSheetListPanel::InitPaperBox() {
  if (FPaperBoxInited) return;
  FPaperBoxInited = true;
  // The list draws its own selection; the kit's highlight would hide it.
  const QColor panel = XGColor(kPaperBoxColor);
  FPaperListBox->Color = panel;
  FPaperListBox->SelectColor = panel;
  FPaperListBox->SelectFrameColor = panel;
  FPaperListBox->MouseColor = panel;
  FPaperListBox->HotFrameColor = panel;
  FAppearPicture = LoadEyePicture(QStringLiteral("PaperList-Appear.png"), true);
  FChooseBoxPicture = LoadEyePicture(QStringLiteral("PaperList-ChooseBox.png"), false);
  const qint64 height = TIniFile(FSettings.PaperIniFile())
                            .ReadInteger(QStringLiteral("PaperBox"), QStringLiteral("Height"), -1);
  LayoutPaperList();
  if (height != -1 && height > 0 && height <= 100000) {
    FGBPaperList->resize(FGBPaperList->width(), static_cast<int>(height));
    FPaperBoxHeight = static_cast<int>(height);
  }
}

void TSheetListPanel::CheckPaperListBox() {
  LayoutPaperList();
  const QRect under(FPaintBox.mapFrom(&FOwner, FGBPaperList->mapTo(&FOwner, QPoint(0, 0))),
                    FGBPaperList->size());
  FPaintBox.update(under);
}

void TSheetListPanel::LayoutPaperList() {
  if (FGBPaperList == nullptr) return;
  const int areaTop = FDrawArea.mapTo(&FParent, QPoint(0, 0)).y();
  const TXGScrollBar* vert = FPaintBox.VertScrollBar();
  const bool scrolls = vert != nullptr && !vert->isHidden();
  if (!FGBPaperList->isHidden())
    FGBPaperList->move(FParent.width() - FGBPaperList->width() - (scrolls ? 12 : 4), areaTop + 2);
  if (!FPnlShowPaperList->isHidden()) {
    FPnlShowPaperList->move(FParent.width() - FPnlShowPaperList->width() - (scrolls ? 15 : 5), areaTop + 4);
    FPnlShowPaperList->raise();
  }
}

// ---- the panel's height --------------------------------------------------------------------------

void TSheetListPanel::GBPaperListMouseDown(Qt::MouseButton AButton, int AY) {
  if (AButton != Qt::LeftButton || AY < FGBPaperList->height() - kSizeBand) return;
  FPaperBoxChanging = true;
  FStartY = AY;
}

void TSheetListPanel::GBPaperListMouseMove(int AY) {
  if (!FPaperBoxChanging) {
    FGBPaperList->setCursor(AY >= FGBPaperList->height() - kSizeBand ? Qt::SizeVerCursor : Qt::ArrowCursor);
    return;
  }
  const QRect area(FDrawArea.mapTo(&FParent, QPoint(0, 0)), FDrawArea.size());
  const int most = area.height() + area.top() - FGBPaperList->y() - 20;
  const int height = std::max(100, std::min(AY + FGBPaperList->height() - FStartY, most));
  FStartY = AY;
  if (height == FGBPaperList->height()) return;
  FGBPaperList->resize(FGBPaperList->width(), height);
  FPaperBoxHeight = height;
  CheckPaperListBox();
}

void TSheetListPanel::GBPaperListMouseUp() {
  FPaperBoxChanging = false;
}

// ---- the sheet list's keys ------------------------------------------------------------------------

void TSheetListPanel::MoveSelectedPaper(int ATo, int ARow) {
  const int count = FDrawPanel.PaperLayerList().Count();
  if (FSelectedRow < 0 || FSelectedRow >= count) return;
  FDrawPanel.MovePaperLayer(count - 1 - FSelectedRow, ATo);
  FLastIndex = ARow;
  SelectLastIndex();
  RefreshPaperList();
  FSettings.SavePaperListSort();
  FDrawPanel.RepaintView();
}

void TSheetListPanel::nTopClick() {
  const int count = FDrawPanel.PaperLayerList().Count();
  MoveSelectedPaper(count - 1, 0);
}

void TSheetListPanel::nBottomClick() {
  const int count = FDrawPanel.PaperLayerList().Count();
  MoveSelectedPaper(0, count - 1);
}

void TSheetListPanel::nUpClick() {
  const int count = FDrawPanel.PaperLayerList().Count();
  const int index = count - 1 - FSelectedRow;
  if (FSelectedRow < 0 || index >= count - 1) return;
  MoveSelectedPaper(index + 1, FSelectedRow - 1);
}

void TSheetListPanel::nDownClick() {
  const int count = FDrawPanel.PaperLayerList().Count();
  const int index = count - 1 - FSelectedRow;
  if (FSelectedRow < 0 || FSelectedRow >= count || index <= 0) return;
  MoveSelectedPaper(index - 1, FSelectedRow + 1);
}

// ---- the sheet stack ---------------------------------------------------------------------------------

void TSheetListPanel::SelectPaperLayer(TSketraLayer* ASheet, bool AVisible) {
  // The stack stays in list order: making a sheet current raises nothing.
  if (ASheet != CurrentSheet()) {
    FDrawPanel.SetCurPaperLayer(ASheet);
  } else if (!AVisible) {
    FDrawPanel.SelectNextCurPaperLayer();
  }
  FDrawPanel.RepaintView();
  FHost.UpdateControl();
}

bool TSheetListPanel::IsPaperNameUnique(const QString& AName, int ASkipIndex) const {
  const TPaperLayerList& list = FDrawPanel.PaperLayerList();
  for (int i = 0; i < list.Count(); ++i) {
    if (i != ASkipIndex && list[i]->Config()->PaperName() == AName) return false;
  }
  return true;
}

TSketraLayer* TSheetListPanel::CreateNewSketra(TColor32 AColor) {
  const TClientUserSignInfo user = FCloud.UserSignInfo();
  TSketraConfigItem record;
  record.SetUploadTime(0);
  // Unix seconds as they are: the service and every peer compare them as such.
  record.SetUpdateTime(static_cast<qint32>(QDateTime::currentSecsSinceEpoch()));
  record.SetColor(QString::number(static_cast<quint32>(AColor)));
  record.SetCreatorName(SignText(user.NickName, 50));
  record.SetCreatorOstrelID(user.MyOstrelID);
  QString name;
  do {
    name = QStringLiteral("硫酸纸%1").arg(FNewIndex++);
  } while (!IsPaperNameUnique(name, -1));
  record.SetPaperName(name);

  TSketraLayer* sheet = FDrawPanel.Create2DLayer(AColor);
  sheet->SetModified(true);
  sheet->Config()->CopyFrom(&record);
  FDrawPanel.RepaintView();
  FHost.UpdateControl();
  RefreshPaperList();
  FHost.ShowProjectState(0);
  FLastIndex = 0;
  SelectLastIndex();
  FSettings.SavePaperListCur();
  return sheet;
}

// ---- the washes' strength -----------------------------------------------------------------------

QString TSheetListPanel::ViewIniFile() const {
  return TConfigPath::Instance().UserPath(CloudUserID()) + QStringLiteral("view.ini");
}

void TSheetListPanel::LoadWashStrength() {
  const qint64 stored =
      TIniFile(ViewIniFile())
          .ReadInteger(QStringLiteral("View"), QStringLiteral("WashStrength"), kDefaultWashStrength);
  const int value = stored >= 0 && stored <= 100 ? static_cast<int>(stored) : kDefaultWashStrength;
  FWashStrengthBar->SetValue(value);
  FDrawPanel.SetWashStrength(value);
}

void TSheetListPanel::SaveWashStrength() const {
  if (CloudUserID() <= 0) return;
  QDir().mkpath(TConfigPath::Instance().UserPath(CloudUserID()));
  TIniFile ini(ViewIniFile());
  ini.WriteString(QStringLiteral("View"), QStringLiteral("WashStrength"),
                  QString::number(FWashStrengthBar->Value()));
  ini.UpdateFile();
}

// ---- what the settings ask of the window ------------------------------------------------------------

void TSheetListPanel::UpdateTipInfo(TSketraLayer* ASheet) {
  FHost.UpdateTipInfo(ASheet);
}

TSketraLayer* TSheetListPanel::CurrentSheet() const {
  return FHost.CurrentSheet();
}

qint32 TSheetListPanel::CloudUserID() const {
  return FCloud.UserSignInfo().MyOstrelID;
}
