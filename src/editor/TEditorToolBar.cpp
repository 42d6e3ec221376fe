// The caption buttons, the left tool bar and the system and pen-kind menus, and their state.
#include "editor/TEditorToolBar.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>

#include "canvas/T2DDrawPanel.h"
#include "drawing/T2DDrawObjectItem.h"
#include "editor/TSheetHolds.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/TfrmSetPaperColor.h"
#include "editor/TfrmSetPenStyte.h"
#include "host/TOstrelSkinMgr.h"
#include "records/TSketraPenStyte.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGSkinLine.h"
#include "uikit/TXGToolButton.h"
#include "uikit/XGCursorFile.h"
#include "voice/ui/TFrmMicSetting.h"

namespace {

const char* const kTagProperty = "Tag";

const QColor kToolBarColor = XGColor(0xF5F5F5);

// The TColor (red in the low byte) of a pen colour index, as the colour buttons show it.
const std::array<unsigned, 6> kPenColors = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FFFF, 0xFF0000, 0x007500};

// What a kind of a kind menu looks like on its button: the skin picture's base name and the hint
// (with the key that chooses it in brackets).
struct TKindLook {
  int Tag;
  const char* Caption;
  const char* Hint;
  const char* Icon;
};
const TKindLook kPenKinds[] = {
    {DS_Pen, "像素画笔", "画笔(B)", "Pencil"},
    {DS_AffineLine, "矢量画笔", "矢量画笔(B)", "VectorPen"},
};
// Callouts are coloured notes in a frame: one button, one box, one way of typing.
const TKindLook kTextKinds[] = {
    {DS_ColorText, "彩色文本", "文字(T)", "ColorFont"},
    {DS_TextRoundRect, "圆角矩形标注", "圆角矩形标注(K)", "TextRoundRect"},
    {DS_TextEllipse, "椭圆标注", "椭圆标注(O)", "TextEllipse"},
};

const TKindLook* KindLook(int ATag) {
  for (const TKindLook& k : kPenKinds)
    if (k.Tag == ATag) return &k;
  for (const TKindLook& k : kTextKinds)
    if (k.Tag == ATag) return &k;
  return nullptr;
}

// The key letter in the brackets at a hint's end, 0 for none.
int HintLetter(const QString& AHint) {
  if (AHint.size() != AHint.indexOf(QLatin1Char('(')) + 3 || AHint.back() != QLatin1Char(')')) return 0;
  const QChar letter = AHint.at(AHint.size() - 2);
  return letter >= QLatin1Char('A') && letter <= QLatin1Char('Z') ? letter.unicode() : 0;
}

// A kind menu's drop-down part: narrow, so the icon keeps its place in the button.
constexpr int kKindDropWidth = 8;

}  // namespace

TEditorToolBar::TEditorToolBar(TEditorToolBarHost& AHost, T2DDrawPanel& APanel, TSheetHolds& AHolds,
                               QWidget& AOwner, QWidget& AHostPanel, int ACaptionHeight,
                               const QColor& ATitleColor)
    : FHost(AHost),
      FDrawPanel(APanel),
      FHolds(AHolds),
      FOwner(AOwner),
      FHostPanel(AHostPanel),
      FCaptionHeight(ACaptionHeight),
      FTitleColor(ATitleColor) {
  BuildCaptionButtons();
}

TEditorToolBar::~TEditorToolBar() = default;

void TEditorToolBar::BuildCaptionButtons() {
  struct TCaptionButton {
    TXGToolButton** Field;
    const char* Name;
    const char* Hint;
  };
  const TCaptionButton buttons[] = {
      {&FBtnPaper, "BtnPaper", "新建硫酸纸(Ctrl+N)"},
      {&FBtnSave, "btnSave", "保存(Ctrl+S)"},
      {&FBtnUndo, "btnUndo", "撤销(Ctrl+Z)"},
      {&FBtnBack, "btnBack", "反撤销(Ctrl+Y)"},
  };
  // Right of the floating start button, which covers the window's corner from left + 10 to left + 60.
  int x = 66;
  for (const TCaptionButton& b : buttons) {
    auto* button = new TXGToolButton(&FHostPanel);
    button->setObjectName(QString::fromLatin1(b.Name));
    button->setToolTip(QString::fromUtf8(b.Hint));
    button->setGeometry(x, 0, 30, FCaptionHeight);
    button->SetRadius(0);
    button->SetIsHotBkColor(true);
    button->SetHotBkColor(XGColor(0xE6B840));
    button->SetDisabledFrameColor(FTitleColor);
    button->SetDisabledBGColor(FTitleColor);
    *b.Field = button;
    x += 32;
  }
}

TXGPanel* TEditorToolBar::BuildPlToolBar(QWidget* AParent) {
  FPlToolBar = new TXGPanel(AParent);
  FPlToolBar->setObjectName(QStringLiteral("PlToolBar"));
  FPlToolBar->setFixedWidth(72);
  FPlToolBar->SetColor(ToolBarColor());
  FPlToolBar->SetShowFrame(false);
  return FPlToolBar;
}

void TEditorToolBar::BuildToolBar() {
  // Two columns of 30-pixel tool buttons; a Tag's low byte is the draw style it selects (96 is the
  // picture control kind plus 90).
  struct TTool {
    const char* Name;
    const char* Caption;
    const char* Hint;
    int Tag;
    int Column;
    int Row;
  };
  const TTool tools[] = {
      {"BtnHand", "抓手工具", "抓手工具(空格)", DS_Handle, 0, 35},
      {"btnMove", "移动工具", "移动工具(V)", DS_Move, 1, 35},
      {"btnPencil", "画笔", "画笔(B)", DS_Pen, 0, 67},
      {"btnLine", "直线", "直线(S)", DS_Straight, 1, 67},
      {"btnArrow", "箭头", "箭头(A)", DS_Arrow, 0, 96},
      {"btnEraser", "橡皮擦", "橡皮擦(E)", DS_Eraser, 1, 96},
      {"btnRectangle", "矩形", "矩形(R)", DS_Rectangle, 0, 129},
      {"btnRoundedRectangle", "圆角矩形", "圆角矩形(F)", DS_RoundRect, 1, 129},
      {"btnCloudBox", "云边矩形", "云边矩形(C)", DS_CloudRect, 0, 158},
      {"btnCircular", "圆/椭圆", "圆/椭圆(Y)", DS_Ellipse, 1, 158},
      {"btnColorFont", "彩色文本", "文字(T)", DS_ColorText, 0, 191},
      {"btnVoice", "语音", "语音(M)", DS_Audio, 1, 191},
      {"btnPicture", "图片", "图片(I)", 90 + CS_Picture, 0, 220},
      {"btnText", "文本", "文本(W)", DS_Text, 1, 220},
  };
  for (const TTool& t : tools) {
    auto* b = new TXGToolButton(FPlToolBar);
    b->setObjectName(QString::fromLatin1(t.Name));
    b->setAccessibleName(QString::fromUtf8(t.Caption));
    b->setToolTip(QString::fromUtf8(t.Hint));
    b->setProperty(kTagProperty, t.Tag);
    b->setGeometry(t.Column == 0 ? 3 : 37, t.Row, 30, 30);
    b->SetHotFrameColor(XGColor(0xB2A185));
    b->SetIsHotBkColor(true);
    b->SetHotBkColor(XGColor(0xE1D4BB));
    b->SetDisabledFrameColor(kToolBarColor);
    b->SetDisabledBGColor(kToolBarColor);
    b->SetIsDownFrame(true);
    if (t.Tag == DS_Handle)
      FBtnHand = b;
    else
      FSheetTools.push_back(b);
    if (t.Tag == DS_Pen) FBtnPencil = b;
    if (t.Tag == DS_ColorText) FBtnColorFont = b;
    if (t.Tag == 90 + CS_Picture) FBtnPicture = b;
    // The letter in the hint's brackets is the tool's key.
    if (const int letter = HintLetter(QString::fromUtf8(t.Hint))) FQuickButtons.emplace_back(letter, b);
  }
  // Sharing with the group: placed left of the bar's visible part, so this layout offers it only
  // through the code that calls it.
  FBtnCopyToCloud = new TXGToolButton(FPlToolBar);
  FBtnCopyToCloud->setObjectName(QStringLiteral("BtnCopyToCloud"));
  FBtnCopyToCloud->setToolTip(QStringLiteral("@到云组"));
  FBtnCopyToCloud->setGeometry(-740, 35, 30, 30);
  for (int row : {61, 123, 185, 247, 329}) {
    auto* line = new TXGSkinLine(FPlToolBar);
    line->SetDirection(tdHorizontal);
    line->SetColor(XGColor(0xD3CDC8));
    line->SetLineOffSet(0);
    line->setGeometry(4, row, 64, 1);
  }

  // Colour swatches, a radio group; Tag is the pen colour index.
  struct TSwatch {
    const char* Name;
    int X, Y;
    unsigned Disabled;
  };
  const TSwatch swatches[] = {
      {"ColorBtn", 9, 255, 0x7A7A7A},       {"XGColorButton2", 41, 255, 0xFFFFFF},
      {"XGColorButton3", 9, 282, 0x7A7AFA}, {"XGColorButton4", 41, 282, 0x7AFAFA},
      {"XGColorButton5", 9, 307, 0xFA7A7A}, {"XGColorButton6", 41, 307, 0x7AB57A},
  };
  for (int i = 0; i < 6; ++i) {
    auto* c = new TXGColorButton(FPlToolBar);
    c->setObjectName(QString::fromLatin1(swatches[i].Name));
    c->setProperty(kTagProperty, i);
    c->setGeometry(swatches[i].X, swatches[i].Y, 14, 14);
    c->SetColor(XGColor(kPenColors[static_cast<size_t>(i)]));
    c->SetDisabledColor(XGColor(swatches[i].Disabled));
    FColorButtons[static_cast<size_t>(i)] = c;
  }

  // Line widths; Tag is the width in pixels, drawn as a bar of that height.
  const int widths[] = {1, 3, 6};
  for (int i = 0; i < 3; ++i) {
    auto* b = new TXGToolButton(FPlToolBar);
    b->setObjectName(QStringLiteral("BtnThickness%1").arg(i + 1));
    b->setProperty(kTagProperty, widths[i]);
    b->setGeometry(3, 337 + i * 30, 64, 28);
    b->SetHotFrameColor(XGColor(0xB2A185));
    b->SetIsHotBkColor(true);
    b->SetHotBkColor(XGColor(0xE1D4BB));
    b->SetDisabledFrameColor(kToolBarColor);
    b->SetDisabledBGColor(kToolBarColor);
    b->SetIsDownFrame(true);
    b->OnCustomDraw = [](QWidget* Sender, QPainter& p) {
      DrawWidthBar(p, Sender->rect(), TagOf(Sender), Sender->isEnabled());
    };
    FThicknessButtons[static_cast<size_t>(i)] = b;
    FSheetTools.push_back(b);
  }
}

void TEditorToolBar::BuildMenus() {
  FPpMenuSystem = std::make_unique<TXGPopupMenu>(&FOwner);
  TXGMenuItem& system = FPpMenuSystem->Items();
  system.Add(QStringLiteral("新建硫酸纸"), [this](TXGMenuItem*) { BtnPaperPicClick(); });
  FMnSave = system.Add(QStringLiteral("保存"), [this](TXGMenuItem*) { FHost.btnSavePicClick(); });
  system.AddSeparator();
  FMnStyle = system.Add(QStringLiteral("样式设置"), [this](TXGMenuItem*) { mnStyleClick(); });
  system.Add(QStringLiteral("麦克风设置"), [this](TXGMenuItem*) { mnMicSettingClick(); });
  system.AddSeparator();
  system.Add(QStringLiteral("标注列表"), [this](TXGMenuItem*) { FHost.ShowMarkupList(true); });
  // Every export holds what the view shows: the entries say that hidden sheets are left out.
  TXGMenuItem* exports = system.Add(QStringLiteral("导出"));
  exports->Add(QStringLiteral("标注列表 (CSV，不含隐藏的硫酸纸)"),
               [this](TXGMenuItem*) { FHost.ExportMarkupClick(TExportKind::Csv); });
  exports->Add(QStringLiteral("图片 (PNG，不含隐藏的硫酸纸)"),
               [this](TXGMenuItem*) { FHost.ExportMarkupClick(TExportKind::Png); });
  exports->Add(QStringLiteral("图片和标注列表 (PDF，不含隐藏的硫酸纸)"),
               [this](TXGMenuItem*) { FHost.ExportMarkupClick(TExportKind::Pdf); });
  system.AddSeparator();
  system.Add(QStringLiteral("退出"), [this](TXGMenuItem*) { FOwner.close(); });
  FPpMenuSystem->OnPopup = [this](TXGPopupMenu*) { ppMenuSystemPopup(); };

  // The kind menus of the pen and the coloured text buttons, opened by their drop-down part. The
  // first kind is the button's at start.
  auto kindMenu = [this](std::unique_ptr<TXGPopupMenu>& AMenu, TXGToolButton* AButton, auto& AKinds,
                         void (TEditorToolBar::*AClick)(TXGMenuItem*)) {
    AMenu = std::make_unique<TXGPopupMenu>(&FOwner);
    for (const TKindLook& k : AKinds) {
      TXGMenuItem* item = AMenu->Items().Add(QString::fromUtf8(k.Caption),
                                             [this, AClick](TXGMenuItem* I) { (this->*AClick)(I); });
      item->Tag = k.Tag;
      item->Checked = &k == &AKinds[0];
      // A kind with a letter of its own is chosen by that key; a letter the kinds share (the pen's
      // B) is the button's, whichever kind it holds.
      const int letter = HintLetter(QString::fromUtf8(k.Hint));
      const auto same = std::count_if(std::begin(AKinds), std::end(AKinds), [&](const TKindLook& o) {
        return HintLetter(QString::fromUtf8(o.Hint)) == letter;
      });
      if (letter != 0 && same == 1) FQuickKinds.push_back({letter, AButton, item});
    }
    AButton->DropMenu = AMenu.get();
    AButton->SetDropWidth(kKindDropWidth);
    AButton->SetIsDropDown(true);
  };
  kindMenu(FPpMenuPenStyle, FBtnPencil, kPenKinds, &TEditorToolBar::PenStyleClick);
  kindMenu(FPpMenuTextStyle, FBtnColorFont, kTextKinds, &TEditorToolBar::TextStyleClick);
}

void TEditorToolBar::ConnectButtons() {
  FBtnPaper->OnClick = [this](QWidget*) { BtnPaperPicClick(); };
  FBtnSave->OnClick = [this](QWidget*) { FHost.btnSavePicClick(); };
  FBtnUndo->OnClick = [this](QWidget*) { btnUndoPicClick(); };
  FBtnBack->OnClick = [this](QWidget*) { btnBackPicClick(); };
  FBtnHand->OnClick = [this](QWidget* Sender) { btnPencilPicClick(Sender); };
  for (TXGToolButton* b : FSheetTools) {
    const int tag = TagOf(b);
    if (std::find(FThicknessButtons.begin(), FThicknessButtons.end(), b) != FThicknessButtons.end())
      b->OnClick = [this](QWidget* Sender) { BtnThickness1Click(Sender); };
    else if (b == FBtnPicture)
      b->OnClick = [this](QWidget* Sender) { btnPictureClick(Sender); };
    else if (tag == DS_Text || tag == DS_ColorText || tag == DS_Audio)
      b->OnClick = [this](QWidget* Sender) { btnFontPicClick(Sender); };
    else
      b->OnClick = [this](QWidget* Sender) { btnPencilPicClick(Sender); };
    if (b != FBtnPicture && b->OnClick && !std::count(FThicknessButtons.begin(), FThicknessButtons.end(), b))
      b->OnDblClick = [this](QWidget* Sender) { btnToolDblClick(Sender); };
  }
  for (TXGColorButton* c : FColorButtons) c->OnClick = [this](QWidget* Sender) { ColorBtnClick(Sender); };
  FBtnCopyToCloud->OnClick = [this](QWidget*) { FHost.BtnCopyToCloudClick(); };
}

// ---- tool, colour and width buttons ---------------------------------------------------------------

void TEditorToolBar::btnPencilPicClick(QWidget* Sender) {
  FDrawPanel.SetDrawStyte(static_cast<T2DDrawStyte>(TagOf(Sender) & 0xFF));
  FDrawPanel.SetToolLocked(false);
  UpdateControl();
}

void TEditorToolBar::btnToolDblClick(QWidget* Sender) {
  FDrawPanel.SetDrawStyte(static_cast<T2DDrawStyte>(TagOf(Sender) & 0xFF));
  // The pen, eraser and hand stay anyway: a double click on them is a click.
  FDrawPanel.SetToolLocked(true);
  UpdateControl();
}

void TEditorToolBar::btnFontPicClick(QWidget* Sender) {
  btnPencilPicClick(Sender);
}

void TEditorToolBar::btnPictureClick(QWidget* Sender) {
  // The panel keeps the current sheet in hand while the open dialog runs.
  const TSheetHold hold(FHolds);
  FDrawPanel.SetDrawStyte(DS_Move);
  // The button's own paint and the tool change show before the open dialog takes over.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  FDrawPanel.Add2DControl(static_cast<T2DControlStyte>(TagOf(Sender) - 90), 0, 0);
  UpdateControl();
}

void TEditorToolBar::PenStyleClick(TXGMenuItem* AItem) {
  ChooseKind(FBtnPencil, *FPpMenuPenStyle, AItem);
}

void TEditorToolBar::TextStyleClick(TXGMenuItem* AItem) {
  ChooseKind(FBtnColorFont, *FPpMenuTextStyle, AItem);
}

void TEditorToolBar::ChooseKind(TXGToolButton* AButton, TXGPopupMenu& AMenu, TXGMenuItem* AItem) {
  if (AItem == nullptr) return;
  AButton->setProperty(kTagProperty, AItem->Tag);
  TXGMenuItem& items = AMenu.Items();
  for (int i = 0; i < items.Count(); ++i) items.Item(i)->Checked = items.Item(i) == AItem;
  if (const TKindLook* look = KindLook(AItem->Tag)) {
    AButton->setToolTip(QString::fromUtf8(look->Hint));
    AButton->setAccessibleName(QString::fromUtf8(look->Caption));
    LoadIcons(AButton, TOstrelSkinMgr::Instance().EditorImgPath() + QString::fromUtf8(look->Icon));
  }
  btnPencilPicClick(AButton);
}

void TEditorToolBar::ColorBtnClick(QWidget* Sender) {
  const int tag = TagOf(Sender);
  if (tag < 0 || tag >= static_cast<int>(kPenColors.size())) return;
  ApplyPenColor(static_cast<T2DPenColor>(tag));
}

void TEditorToolBar::ApplyPenColor(T2DPenColor AColor) {
  TSketraLayer* sheet = CurrentSheet();
  // Colours belong to the sheet's creator: the pen of the current sheet, or the selected item of it.
  if (sheet == nullptr || !sheet->CanEdit()) return;
  if (FDrawPanel.Selection().IsGroup()) {
    // A group takes the colour as one step.
    if (FDrawPanel.EditableSheetOf(FDrawPanel.CurDrawObject()) != sheet) return;
    sheet->SetItemsPenColor(FDrawPanel.SelectedItems(), PenColorToColorText(AColor));
  } else if (T2DDrawObjectItem* item = sheet->GetSelection()) {
    if (FDrawPanel.EditableSheetOf(item) != sheet) return;
    sheet->SetItemPenColor(item, PenColorToColorText(AColor));
  } else {
    // The first table entry of the same colour: the colour's own index.
    sheet->PenStyte()->SetPenColor(ColorTextToPenColor(PenColorToColorText(AColor)));
  }
  sheet->SetModified(true);
  sheet->NotifyUpdate();
  UpdateControl();
}

void TEditorToolBar::BtnThickness1Click(QWidget* Sender) {
  ApplyPenWidth(TagOf(Sender));
}

void TEditorToolBar::ApplyPenWidth(int AWidth) {
  TSketraLayer* sheet = CurrentSheet();
  if (sheet == nullptr || !sheet->CanEdit()) return;
  if (FDrawPanel.Selection().IsGroup()) {
    if (FDrawPanel.EditableSheetOf(FDrawPanel.CurDrawObject()) != sheet) return;
    sheet->SetItemsThickness(FDrawPanel.SelectedItems(), AWidth);
    sheet->NotifyUpdate();
  } else if (T2DDrawObjectItem* item = sheet->GetSelection()) {
    if (FDrawPanel.EditableSheetOf(item) != sheet) return;
    sheet->SetItemThickness(item, AWidth);
    sheet->SetModified(true);
    sheet->NotifyUpdate();
  } else {
    sheet->PenStyte()->SetPenThickness(WidthToPenThickness(AWidth));
  }
  UpdateControl();
}

void TEditorToolBar::btnUndoPicClick() {
  StepHistory(&TSketraLayer::Undo);
}

void TEditorToolBar::btnBackPicClick() {
  StepHistory(&TSketraLayer::Redo);
}

void TEditorToolBar::StepHistory(void (TSketraLayer::*AStep)()) {
  if (TSketraLayer* sheet = CurrentSheet()) {
    // Typing so far is a step of its own, and the box must not write old text back over the undo.
    FDrawPanel.CloseTextEditor();
    (sheet->*AStep)();
    // The step repainted what it changed; the frame follows its item.
    FDrawPanel.Selection().UpdateFrame();
    FDrawPanel.RepaintSheet(*sheet);
  }
  UpdateControl();
}

// ---- commands --------------------------------------------------------------------------------------

void TEditorToolBar::BtnPaperPicClick() {
  if (!FHost.IsAllowWork()) {
    ShowMessageDlg(QStringLiteral("当前项目没有加载成功，无法新建硫酸纸"), DT_Error, &FOwner);
    return;
  }
  quint32 color = 0;
  if (SelectPaperColor(color)) FHost.CreateNewSketra(color);
}

void TEditorToolBar::ppMenuSystemPopup() {
  FMnSave->Enabled = FBtnSave->isEnabled();
  TSketraLayer* sheet = CurrentSheet();
  FMnStyle->Enabled = sheet != nullptr && sheet->Visible();
}

void TEditorToolBar::mnStyleClick() {
  TSketraLayer* sheet = CurrentSheet();
  if (sheet == nullptr || !sheet->CanEdit()) return;
  FDrawPanel.SetToolPopupOpen(true);
  ShowPenStyteDlg(sheet);
}

void TEditorToolBar::mnMicSettingClick() {
  int device = FDrawPanel.WaveInDeviceID();
  ShowMicSetting(device, &FOwner);
  FDrawPanel.SetWaveInDeviceID(device);
}

void TEditorToolBar::InitSkin() {
  for (TXGToolButton* b : {FBtnPaper, FBtnSave, FBtnUndo, FBtnBack}) LoadToolButtonIcons(b, FTitleColor);
  LoadToolButtonIcons(FBtnHand, kToolBarColor);
  for (TXGToolButton* b : FSheetTools) LoadToolButtonIcons(b, kToolBarColor);
  for (TXGToolButton* b : FThicknessButtons) b->SetShowFrame(false);
  const QString cursors = TOstrelSkinMgr::Instance().CursorPath();
  const char* const files[] = {"吸管.cur",     "画笔.cur", "抓手.cur",  "拳头.cur",
                               "精确选择.cur", "移动.cur", "文字框.cur"};
  for (size_t i = 0; i < FCursors.size(); ++i)
    FCursors[i] = XGLoadCursor(cursors + QString::fromUtf8(files[i]));
}

void TEditorToolBar::LoadToolButtonIcons(TXGToolButton* AButton, const QColor& ABarColor) {
  AButton->SetColor(ABarColor);
  AButton->SetShowFrame(false);
  LoadIcons(AButton, TOstrelSkinMgr::Instance().EditorImgPath() + AButton->objectName().mid(3));
}

void TEditorToolBar::LoadIcons(TXGToolButton* AButton, const QString& ABase) {
  if (QFileInfo::exists(ABase + QStringLiteral(".png"))) {
    const QImage icon = XGLoadPicture(ABase + QStringLiteral(".png"));
    AButton->SetDefaultIcon(icon);
    AButton->SetHotIcon(icon);
  }
  if (QFileInfo::exists(ABase + QStringLiteral("_F.png")))
    AButton->SetDisabledIcon(XGLoadPicture(ABase + QStringLiteral("_F.png")));
}

QCursor TEditorToolBar::EditorCursor(int AId) const {
  if (AId < 1 || AId > static_cast<int>(FCursors.size())) return QCursor(Qt::ArrowCursor);
  return FCursors[static_cast<size_t>(AId - 1)];
}

QColor TEditorToolBar::ToolBarColor() {
  return kToolBarColor;
}

int TEditorToolBar::TagOf(const QWidget* AButton) {
  return AButton != nullptr ? AButton->property(kTagProperty).toInt() : 0;
}

void TEditorToolBar::UpdateControl() {
  // Every change to items and sheets ends here: the markup list follows it.
  FHost.MarkupListChanged();
  TSketraLayer* sheet = CurrentSheet();
  const bool work = sheet != nullptr && sheet->Visible() && sheet->CanEdit();

  FBtnPaper->setEnabled(FHost.IsAllowWork());
  if (sheet != nullptr && sheet->Visible()) {
    FHost.UpdateTipInfo(sheet);
    if (sheet->CanEdit()) FDrawPanel.RestorDrawStyte();
  }
  FBtnSave->setEnabled(sheet != nullptr && sheet->Modified());
  FBtnHand->setEnabled(FBtnPaper->isEnabled());
  for (TXGToolButton* b : FSheetTools) b->setEnabled(work);
  FBtnUndo->setEnabled(work && sheet->CanUndo());
  FBtnBack->setEnabled(work && sheet->CanRedo());

  if (sheet != nullptr) {
    if (!work) FDrawPanel.SetDrawStyte(DS_Handle);
    const T2DDrawObjectItem* selected = sheet->GetSelection();
    QColor shown;
    int width = 0;
    if (selected != nullptr) {
      bool ok = false;
      const quint64 argb = static_cast<quint64>(selected->PenColor().trimmed().toLongLong(&ok));
      shown = QColor::fromRgb(static_cast<QRgb>(argb & 0xFFFFFFu));
      width = selected->Thickness();
    } else {
      shown = QColor::fromRgb(PenColorToArgb(sheet->PenStyte()->PenColor()) & 0xFFFFFFu);
      width = PenThicknessWidth(sheet->PenStyte()->PenThickness());
    }
    for (TXGColorButton* c : FColorButtons) {
      if (c->Color().rgb() == shown.rgb()) {
        c->SetIsDown(true);
        break;
      }
    }
    SetThicknessDown(width);
  } else {
    FDrawPanel.SetDrawStyte(DS_Handle);
  }

  const int style = FDrawPanel.DrawStyte();
  auto press = [&](TXGToolButton* b) {
    if (!b->isEnabled()) {
      b->SetIsDown(false);
    } else if (sheet != nullptr) {
      const int tag = TagOf(b);
      if (tag > 0) b->SetIsDown((tag & 0xFF) == style);
      b->SetIsLocked(b->IsDown() && FDrawPanel.IsToolLocked());
    } else {
      b->SetIsDown(b == FBtnHand);
    }
  };
  press(FBtnHand);
  for (TXGToolButton* b : FSheetTools) {
    if (std::find(FThicknessButtons.begin(), FThicknessButtons.end(), b) == FThicknessButtons.end()) press(b);
  }
  for (TXGColorButton* c : FColorButtons) c->setEnabled(work);

  if (FDrawPanel.IsLoadPicture()) FHost.UpdateTipInfo(sheet);
  FHostPanel.update();
}

void TEditorToolBar::SetThicknessDown(int AWidth) {
  const int index = AWidth == 1 ? 0 : AWidth == 3 ? 1 : AWidth == 6 ? 2 : -1;
  if (index < 0) return;
  for (int i = 0; i < 3; ++i) FThicknessButtons[static_cast<size_t>(i)]->SetIsDown(i == index);
}

TSketraLayer* TEditorToolBar::CurrentSheet() const {
  return FHost.CurrentSheet();
}
