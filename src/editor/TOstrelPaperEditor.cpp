#include "editor/TOstrelPaperEditor.h"

#include <algorithm>
#include <limits>

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMoveEvent>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "canvas/PictureFileType.h"
#include "canvas/T2DDrawPanel.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "cloud/TSketraCloud.h"
#include "drawing/T2DDrawObjectItem.h"
#include "editor/DialogOwner.h"
#include "editor/SketraCloudInstance.h"
#include "editor/TIniFile.h"
#include "editor/TSketraCloudSheetLink.h"
#include "editor/TStartButton.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/TfrmEraserSize.h"
#include "editor/TfrmSetPenStyte.h"
#include "editor/ToolWindowEvents.h"
#include "host/SketraUtils.h"
#include "host/TConfigPath.h"
#include "host/TOstrelSkinMgr.h"
#include "platform/ipc/TIpcMessage.h"
#include "platform/ipc/TMessageBus.h"
#include "platform/ipc/TRegisteredMessages.h"
#include "records/TSketraConfigItem.h"
#include "records/TSketraConfigList.h"
#include "records/TSketraPenStyte.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGSkinLine.h"
#include "uikit/TXGToolButton.h"
#include "uikit/XGCursorFile.h"
#include "uikit/XGFonts.h"

namespace {

const char* const kTagProperty = "Tag";

const QColor kToolBarColor = XGColor(0xF5F5F5);

// Project states shown by ShowProjectState.
constexpr int kInvalidProjectType = 257;

QString SignText(const char16_t* AText, int ASize) {
  int n = 0;
  while (n < ASize && AText[n] != 0) ++n;
  return QString::fromUtf16(AText, n);
}

// A sheet colour as stored: the decimal text of a 32-bit ARGB value.
TColor32 PaperColorOf(const QString& AText) {
  bool ok = false;
  const qint64 value = AText.trimmed().toLongLong(&ok);
  return ok ? static_cast<TColor32>(static_cast<quint64>(value)) : kDefaultPaperColor;
}

// The TColor (red in the low byte) of a pen colour index, as the colour buttons show it.
const std::array<unsigned, 6> kPenColors = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FFFF, 0xFF0000, 0x007500};

// Setting lists are ";"-separated; what does not read as an integer is left out, so a broken entry
// can neither crash the load nor stand for another sheet.
std::vector<qint64> ReadNumberList(const QString& AText) {
  std::vector<qint64> out;
  for (const QString& part : AText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 value = part.trimmed().toLongLong(&ok);
    if (ok) out.push_back(value);
  }
  return out;
}

}  // namespace

TOstrelPaperEditor::TOstrelPaperEditor(TMessageBus* ABus, QWidget* AParent)
    : TVclTitleForm(AParent),
      FCloud(SketraCloud()),
      FBus(ABus),
      FCloudLink(std::make_unique<TSketraCloudSheetLink>(FCloud)),
      FProjectInfo(std::make_unique<TRspDownPaperProject>()) {
  setObjectName(QStringLiteral("OstrelPaperEditor"));
  FormCreate();
}

TOstrelPaperEditor::~TOstrelPaperEditor() {
  FTmrSign.stop();
  // The cloud client outlives the window: nothing of it may call back into a window that is gone.
  FCloud.SetOnProjectDownProgress({});
  FCloud.SetOnProjectDownFinish({});
  FCloud.SetOnConfigDownloadFinish({});
  if (FBus != nullptr) FBus->OnMessage = nullptr;
  if (DefaultDialogOwner() == this) SetDefaultDialogOwner(nullptr);
  SetToolWindowEvents({});
  ClosePenStyteDlg();
  CloseEraserSizeDlg();
  delete FStartButton;
  FStartButton = nullptr;
  SavePaperBoxHeight();
  // The view lets go of the panel when it is freed; the panel goes before the widgets.
  FDrawPanel.reset();
}

// ---- creation ----------------------------------------------------------------------------------

void TOstrelPaperEditor::FormCreate() {
  FIsNotifyClose = false;
  TRegisteredMessages& names = TRegisteredMessages::Global();
  FAppCloseMessage = names.Register(QStringLiteral("TOstrel#CloseMessage"));
  FAppActiveMessage = names.Register(QStringLiteral("TOstrel#ActiveMessage"));
  FAppLoginMessage = names.Register(QStringLiteral("TOstrel#LoginMessage"));
  FAppDeleteProjectMessage = names.Register(QStringLiteral("TOstrel#DeleteProjectMessage"));
  FAppAddProjectPaperMessage = names.Register(QStringLiteral("TOstrel#AddProjectPaperMessage"));
  FAppUpdateProjectPaperMessage = names.Register(QStringLiteral("TOstrel#UpdateProjectPaperMessage"));
  if (FBus != nullptr) FBus->OnMessage = [this](const TIpcMessage& AMessage) { HostMessage(AMessage); };
  SetDefaultDialogOwner(this);

  FNewIndex = 1;
  setWindowTitle(QStringLiteral("Sketra"));
  SetCaptionOffSet(4);
  SetIsCaptionCenter(true);
  SetIsShowFormIcon(false);
  setMinimumSize(800, 600);
  resize(1024, 768);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  SetTitleColor(TitleColor());
  FHost->SetFixHeight(GetCaptionHeight());
  FHost->SetLineColor(Qt::white);
  FTitleCtl->SetButtonEvent([this] { DoMinimize(); },
                            [this] {
                              if (!isMaximized()) {
                                if (QScreen* s = screen()) setMaximumSize(s->availableGeometry().size());
                              }
                              DoMaximizeToggle();
                            },
                            [this] { close(); }, [this] { ReportClick(); });

  BuildCaptionButtons();
  auto* body = new QWidget(FHost);
  auto* rows = new QVBoxLayout(FHost);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addWidget(body, 1);
  auto* columns = new QHBoxLayout(body);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(0);
  FPlToolBar = new TXGPanel(body);
  FPlToolBar->setObjectName(QStringLiteral("PlToolBar"));
  FPlToolBar->setFixedWidth(72);
  FPlToolBar->SetColor(kToolBarColor);
  FPlToolBar->SetShowFrame(false);
  columns->addWidget(FPlToolBar);
  FPlDrawControl = new TXGPanel(body);
  FPlDrawControl->setObjectName(QStringLiteral("PlDrawControl"));
  FPlDrawControl->SetShowFrame(false);
  columns->addWidget(FPlDrawControl, 1);
  BuildToolBar();
  BuildBottomBar();
  rows->addWidget(FPanelBottom);
  BuildMenus();

  // The drawing view fills its panel.
  FDrawPanel = std::make_unique<T2DDrawPanel>();
  FDrawPanel->SetCloud(FCloudLink.get());
  FPaintBox = new TPaintBox32Ex(FPlDrawControl);
  FPaintBox->setObjectName(QStringLiteral("PaintBox"));
  auto* fill = new QHBoxLayout(FPlDrawControl);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(FPaintBox);
  FPaintBox->SetDrawPanel(FDrawPanel.get());
  FPaintBox->SetHorzScrollBarParent(FPlHorzScrollBar);
  FDrawPanel->OnDrawObject = [this](void*) { UpdateControl(); };
  FDrawPanel->OnRemoveLayer = [this](TSketraLayer* ALayer) { DoRemoveLayer(ALayer); };
  FDrawPanel->OnChageScaleEvent = [this] { DoScaleChanged(); };
  FDrawPanel->OnRightGesture = [this] { CreateNewSketra(kDefaultPaperColor); };
  FDrawPanel->OnLoadErrorEvent = [this](const QString& AFileName) {
    qWarning().noquote() << "base picture" << AFileName << "is no picture the editor can read";
    ShowMessageDlg(QStringLiteral("不支持的底图文件格式"), DT_Error, this);
  };
  FDrawPanel->OnShowMessage = [this](const QString& AText) { ShowMessageDlg(AText, DT_Hint, this); };
  FDrawPanel->OnToolPopup = [this](TToolPopupKind AKind) {
    if (AKind == TToolPopupKind::EraserSize)
      ShowEraserSizeDlg(CurrentSheet());
    else
      ShowPenStyteDlg(CurrentSheet());
  };
  FDrawPanel->OnCloseToolPopups = [] {
    ClosePenStyteDlg();
    CloseEraserSizeDlg();
  };
  TToolWindowEvents toolWindows = ToolWindowEvents();
  toolWindows.OnClosed = [this] { FDrawPanel->SetToolPopupOpen(false); };
  SetToolWindowEvents(toolWindows);

  FCloud.SetOnProjectDownProgress(
      [this](TSketraCloud* Sender, qint32 AProgress) { DoProjectDownProgress(Sender, AProgress); });
  FCloud.SetOnProjectDownFinish([this](TSketraCloud* Sender, qint32 AErrorID, qint32 AID) {
    DoProjectDownFinish(Sender, AErrorID, AID);
  });
  FCloud.SetOnConfigDownloadFinish([this](TSketraCloud* Sender, qint32 AErrorID, qint32 AID) {
    DoConfigDownloadFinish(Sender, AErrorID, AID);
  });

  // The floating start button opens the system menu just under itself.
  FStartButton = new TStartButton(this);
  FStartButton->setObjectName(QStringLiteral("StartButton"));
  FStartButton->OnClick = [this](TStartButton* Sender) {
    const QPoint at = Sender->MenuPoint();
    FPpMenuSystem->Popup(at.x(), at.y());
  };

  FTmrSign.setInterval(10000);
  QObject::connect(&FTmrSign, &QTimer::timeout, this, [this] { tmrSignTimer(); });
  FTmrSign.start();

  InitSkin();
  UpdateControl();
}

void TOstrelPaperEditor::BuildCaptionButtons() {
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
    auto* button = new TXGToolButton(FHost);
    button->setObjectName(QString::fromLatin1(b.Name));
    button->setToolTip(QString::fromUtf8(b.Hint));
    button->setGeometry(x, 0, 30, GetCaptionHeight());
    button->SetRadius(0);
    button->SetIsHotBkColor(true);
    button->SetHotBkColor(XGColor(0xE6B840));
    button->SetDisabledFrameColor(TitleColor());
    button->SetDisabledBGColor(TitleColor());
    *b.Field = button;
    x += 32;
  }
}

void TOstrelPaperEditor::BuildToolBar() {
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
  }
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
      const int tag = TagOf(Sender);
      const QRect clip = Sender->rect();
      const int top = clip.top() + (clip.height() - tag) / 2;
      p.fillRect(QRect(clip.left() + 8, top, clip.width() - 16, tag),
                 XGColor(Sender->isEnabled() ? 0x47340D : 0x9C9381));
    };
    FThicknessButtons[static_cast<size_t>(i)] = b;
    FSheetTools.push_back(b);
  }
}

void TOstrelPaperEditor::BuildBottomBar() {
  FPanelBottom = new TXGPanel(FHost);
  FPanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  FPanelBottom->setFixedHeight(22);
  FPanelBottom->SetColor(kToolBarColor);
  FPanelBottom->SetShowFrame(false);
  auto* row = new QHBoxLayout(FPanelBottom);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);

  FBtnSacleNum = new TXGToolButton(FPanelBottom);
  FBtnSacleNum->setObjectName(QStringLiteral("BtnSacleNum"));
  FBtnSacleNum->setFixedSize(60, 22);
  FBtnSacleNum->SetIsShowCaption(true);
  FBtnSacleNum->SetCaption(QStringLiteral("100%"));
  FBtnSacleNum->SetIsMenuUpward(true);
  FBtnSacleNum->SetColor(kToolBarColor);
  FBtnSacleNum->SetShowFrame(false);
  FBtnSacleNum->SetIsHotBkColor(true);
  FBtnSacleNum->SetHotBkColor(XGColor(0xE1D4BB));
  FBtnSacleNum->hide();
  row->addWidget(FBtnSacleNum);
  FBevel = new TXGSkinLine(FPanelBottom);
  FBevel->setObjectName(QStringLiteral("Bevel"));
  FBevel->setFixedSize(3, 22);
  FBevel->SetColor(XGColor(0xD3CDC8));
  FBevel->hide();
  row->addWidget(FBevel);

  FLbTipInfo = new QLabel(FPanelBottom);
  FLbTipInfo->setObjectName(QStringLiteral("LbTipInfo"));
  FLbTipInfo->setFont(XGUiFont(12));
  QPalette pal = FLbTipInfo->palette();
  pal.setColor(QPalette::WindowText, QColor(Qt::red));
  FLbTipInfo->setPalette(pal);
  FLbTipInfo->setText(QStringLiteral("正在加载项目信息......"));
  row->addWidget(FLbTipInfo);

  FGauge = new QProgressBar(FPanelBottom);
  FGauge->setObjectName(QStringLiteral("Gauge"));
  FGauge->setRange(0, 200);
  FGauge->setValue(0);
  FGauge->setTextVisible(false);
  FGauge->setFixedSize(200, 12);
  FGauge->setStyleSheet(
      QStringLiteral("QProgressBar { border: 1px solid #C8B9B0; background: white; }"
                     "QProgressBar::chunk { background: #00A000; }"));
  row->addWidget(FGauge);

  FPlHorzScrollBar = new TXGPanel(FPanelBottom);
  FPlHorzScrollBar->setObjectName(QStringLiteral("PlHorzScrollBar"));
  FPlHorzScrollBar->SetColor(kToolBarColor);
  FPlHorzScrollBar->SetShowFrame(false);
  row->addWidget(FPlHorzScrollBar, 1);
}

void TOstrelPaperEditor::BuildMenus() {
  FPpMenuSystem = std::make_unique<TXGPopupMenu>(this);
  FPpMenuSystem->Items().Add(QStringLiteral("退出"), [this](TXGMenuItem*) { close(); });

  FPpMenuSacle = std::make_unique<TXGPopupMenu>(this);
  const char* const scales[] = {"25%", "50%", "75%", "100%", "200%", "300%", "400%"};
  for (int i = 0; i < 7; ++i) {
    TXGMenuItem* item = FPpMenuSacle->Items().Add(QString::fromLatin1(scales[i]), [this](TXGMenuItem* AItem) {
      FDrawPanel->ChangeScale(AItem->Tag);
      UpdateControl();
    });
    item->Tag = i;
  }
  // Opens upwards from the bottom bar's left end.
  FBtnSacleNum->OnClick = [this](QWidget*) {
    const QPoint origin = FPanelBottom->mapToGlobal(QPoint(0, 0));
    FPpMenuSacle->Popup(origin.x(), origin.y() - (FPpMenuSacle->Items().Count() * 22 + 4));
  };

  // The pen button's kind menu; its drop-down part is off, so the pen draws pixel strokes.
  FPpMenuPenStyle = std::make_unique<TXGPopupMenu>(this);
  TXGMenuItem* pixel = FPpMenuPenStyle->Items().Add(QStringLiteral("像素画笔"));
  pixel->Tag = DS_Pen;
  pixel->Checked = true;
  FPpMenuPenStyle->Items().Add(QStringLiteral("矢量画笔"))->Tag = DS_AffineLine;
  FBtnPencil->DropMenu = FPpMenuPenStyle.get();
  FBtnPencil->SetIsDropDown(false);
}

void TOstrelPaperEditor::InitSkin() {
  for (TXGToolButton* b : {FBtnPaper, FBtnSave, FBtnUndo, FBtnBack}) LoadToolButtonIcons(b, TitleColor());
  LoadToolButtonIcons(FBtnHand, kToolBarColor);
  for (TXGToolButton* b : FSheetTools) LoadToolButtonIcons(b, kToolBarColor);
  for (TXGToolButton* b : FThicknessButtons) b->SetShowFrame(false);
  const QString cursors = TOstrelSkinMgr::Instance().CursorPath();
  const char* const files[] = {"吸管.cur",     "画笔.cur", "抓手.cur",  "拳头.cur",
                               "精确选择.cur", "移动.cur", "文字框.cur"};
  for (size_t i = 0; i < FCursors.size(); ++i)
    FCursors[i] = XGLoadCursor(cursors + QString::fromUtf8(files[i]));
}

void TOstrelPaperEditor::LoadToolButtonIcons(TXGToolButton* AButton, const QColor& ABarColor) {
  AButton->SetColor(ABarColor);
  AButton->SetShowFrame(false);
  const QString base = TOstrelSkinMgr::Instance().EditorImgPath() + AButton->objectName().mid(3);
  if (QFileInfo::exists(base + QStringLiteral(".png"))) {
    const QImage icon = XGLoadPicture(base + QStringLiteral(".png"));
    AButton->SetDefaultIcon(icon);
    AButton->SetHotIcon(icon);
  }
  if (QFileInfo::exists(base + QStringLiteral("_F.png")))
    AButton->SetDisabledIcon(XGLoadPicture(base + QStringLiteral("_F.png")));
}

QCursor TOstrelPaperEditor::EditorCursor(int AId) const {
  if (AId < 1 || AId > static_cast<int>(FCursors.size())) return QCursor(Qt::ArrowCursor);
  return FCursors[static_cast<size_t>(AId - 1)];
}

int TOstrelPaperEditor::TagOf(const QWidget* AButton) {
  return AButton != nullptr ? AButton->property(kTagProperty).toInt() : 0;
}

QWidget* TOstrelPaperEditor::Component(const QString& AName) const {
  return findChild<QWidget*>(AName);
}

// ---- start-up and the project download ------------------------------------------------------------

void TOstrelPaperEditor::DoInitFormFinish() {
  TVclTitleForm::DoInitFormFinish();
  FStartButton->move(x() + 10, y() + 10);
  FStartButton->show();
  TClientProjectInfo project{};
  OstrelGetProjectInfo(&project);
  TClientUserSignInfo user{};
  OstrelReadUserSignInfo(0, &user);
  FMyOstrelID = user.MyOstrelID;
  FCloud.SetUserSignInfo(user);
  if (project.ProjectType != 0) {
    ShowProjectState(kInvalidProjectType);
  } else {
    FCloud.SetProjectID(project.ProjectID);
    FCloud.DownPaperProject(project.ProjectID);
  }
  UpdateControl();
}

void TOstrelPaperEditor::DoProjectDownProgress(TSketraCloud*, qint32 AProgress) {
  FGauge->setValue(AProgress);
}

void TOstrelPaperEditor::DoProjectDownFinish(TSketraCloud*, qint32 AErrorID, qint32 AProjectID) {
  FGauge->hide();
  if (AErrorID != 0) {
    ShowProjectState(AErrorID);
    return;
  }
  FProjectInfo->CopyFrom(FCloud.PaperProjectInfo().get());
  setWindowTitle(QStringLiteral("%1 - %2(%3) - Sketra")
                     .arg(FProjectInfo->ProjectName(), FProjectInfo->GroupName())
                     .arg(FProjectInfo->GroupID()));
  FHost->update();

  // The same name the download wrote, whatever the file address ends with; named after its content
  // before it is opened, so that the name kept here is the file that was loaded.
  QString file = TSketraCloud::BaseFileName(FProjectInfo->ProjectID(), FProjectInfo->FileType());
  if (QFileInfo::exists(file)) {
    const QString suffix = sketra::canvas::ContentPictureSuffix(file);
    if (!suffix.isEmpty()) file = sketra::canvas::RenameToPictureSuffix(file, suffix);
    FDrawPanel->SetProjectID(AProjectID);
    // Sheets are laid over a picture: without a readable one there is nothing to draw on.
    if (FDrawPanel->LoadPicture(file)) {
      FBasePictureFile = file;
      const TSketraConfigList* list = FProjectInfo->PaperList();
      for (int i = 0; list != nullptr && i < list->Count(); ++i) {
        const TSketraConfigItem* record = list->GetItem(i);
        TSketraLayer* sheet = FDrawPanel->Create2DLayer(PaperColorOf(record->Color()));
        sheet->Config()->CopyFrom(record);
        sheet->LoadConfig();
        sheet->SetVisible(record->ColorStatus() == CS_True);
      }
      FDrawPanel->SelectNextCurPaperLayer();
      FIsAllowWork = true;
    }
  } else {
    qWarning().noquote() << "base picture" << file << "is missing after the project download";
  }
  LoadPaperListSort();
  LoadPaperListVisible();
  LoadPaperListCur();
  FDrawPanel->SetInited(true);
  FPaintBox->UpdateScrollBars();
  ShowProjectState(0);
  FDrawPanel->RepaintView();
  // The sheet list's show button (pnlShowPaperList) comes with the list.
  FBtnSacleNum->show();
  FBevel->show();
  LayoutPaperList();
  UpdateControl();
}

void TOstrelPaperEditor::DoConfigDownloadFinish(TSketraCloud*, qint32 AErrorID, qint32 APaperID) {
  if (AErrorID != 0) {
    ShowProjectState(AErrorID);
    return;
  }
  // Only over the loaded base picture: the file the project load opened.
  if (FBasePictureFile.isEmpty() || !QFileInfo::exists(FBasePictureFile)) return;
  FProjectInfo->CopyFrom(FCloud.PaperProjectInfo().get());
  const TSketraConfigList* list = FProjectInfo->PaperList();
  const TSketraConfigItem* record = nullptr;
  for (int i = 0; list != nullptr && i < list->Count() && record == nullptr; ++i) {
    if (list->GetItem(i)->PaperID() == APaperID) record = list->GetItem(i);
  }
  if (record == nullptr) return;
  TSketraLayer* sheet = FDrawPanel->GetLayer(APaperID);
  if (sheet == nullptr) sheet = FDrawPanel->Create2DLayer(PaperColorOf(record->Color()));
  sheet->Config()->CopyFrom(record);
  sheet->LoadConfig();
  sheet->SetVisible(true);
  FDrawPanel->RepaintView();
  RefreshPaperList();
  UpdateControl();
}

// ---- state shown to the user ----------------------------------------------------------------------

void TOstrelPaperEditor::ShowProjectState(int ACode) {
  if (ACode == 0) {
    FDrawPanel->SetProjectString(QStringLiteral("底图创建：%1(%2)  %3")
                                     .arg(FProjectInfo->CreatorName())
                                     .arg(FProjectInfo->CreatorOstrelID())
                                     .arg(TimeStampToStr(FProjectInfo->UploadTime())));
    return;
  }
  const QString text = ACode == kInvalidProjectType
                           ? QStringLiteral("无效的项目类型")
                           : QStringLiteral("提示：加载项目失败，错误码 %1").arg(ACode);
  FDrawPanel->SetProjectString(text);
  FLbTipInfo->setText(text);
  FLbTipInfo->show();
}

void TOstrelPaperEditor::UpdateTipInfo(TSketraLayer* ASheet) {
  if (ASheet == nullptr) {
    FLbTipInfo->clear();
    FLbTipInfo->hide();
    return;
  }
  if (ASheet != CurrentSheet()) return;
  FLbTipInfo->show();
  const bool visible = ASheet->Visible();
  if (ASheet->CanEdit()) {
    if (visible) {
      FLbTipInfo->clear();
      FLbTipInfo->hide();
    } else {
      FLbTipInfo->setText(QStringLiteral("当前硫酸纸被隐藏，无法添加标注。"));
    }
    return;
  }
  const bool manager = FProjectInfo->GroupManagerOstrelID() == CloudUserID();
  if (manager)
    FLbTipInfo->setText(visible ? QStringLiteral("当前硫酸纸您无权编辑，您是当前云组组长可以删除该硫酸纸。")
                                : QStringLiteral("当前硫酸纸被隐藏，您是当前云组组长可以删除该硫酸纸。"));
  else
    FLbTipInfo->setText(visible ? QStringLiteral("当前硫酸纸您无权编辑。")
                                : QStringLiteral("当前硫酸纸被隐藏，而且您无权编辑。"));
}

void TOstrelPaperEditor::UpdateControl() {
  TSketraLayer* sheet = CurrentSheet();
  const bool work = sheet != nullptr && sheet->Visible() && sheet->CanEdit();

  FBtnPaper->setEnabled(FIsAllowWork);
  if (sheet != nullptr && sheet->Visible()) {
    UpdateTipInfo(sheet);
    if (sheet->CanEdit()) FDrawPanel->RestorDrawStyte();
  }
  FBtnSave->setEnabled(sheet != nullptr && sheet->Modified());
  FBtnHand->setEnabled(FBtnPaper->isEnabled());
  for (TXGToolButton* b : FSheetTools) b->setEnabled(work);
  FBtnUndo->setEnabled(work && sheet->CanUndo());
  FBtnBack->setEnabled(work && sheet->CanRedo());

  if (sheet != nullptr) {
    if (!work) FDrawPanel->SetDrawStyte(DS_Handle);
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
    FDrawPanel->SetDrawStyte(DS_Handle);
  }

  const int style = FDrawPanel->DrawStyte();
  auto press = [&](TXGToolButton* b) {
    if (!b->isEnabled()) {
      b->SetIsDown(false);
    } else if (sheet != nullptr) {
      const int tag = TagOf(b);
      if (tag > 0) b->SetIsDown((tag & 0xFF) == style);
    } else {
      b->SetIsDown(b == FBtnHand);
    }
  };
  press(FBtnHand);
  for (TXGToolButton* b : FSheetTools) {
    if (std::find(FThicknessButtons.begin(), FThicknessButtons.end(), b) == FThicknessButtons.end()) press(b);
  }
  for (TXGColorButton* c : FColorButtons) c->setEnabled(work);

  if (FDrawPanel->IsLoadPicture()) UpdateTipInfo(sheet);
  FHost->update();
}

void TOstrelPaperEditor::SetThicknessDown(int AWidth) {
  const int index = AWidth == 1 ? 0 : AWidth == 3 ? 1 : AWidth == 6 ? 2 : -1;
  if (index < 0) return;
  for (int i = 0; i < 3; ++i) FThicknessButtons[static_cast<size_t>(i)]->SetIsDown(i == index);
}

void TOstrelPaperEditor::SelectPaperLayer(TSketraLayer* ASheet, bool AVisible) {
  if (ASheet != CurrentSheet()) {
    FDrawPanel->SetCurPaperLayer(ASheet);
    if (AVisible && ASheet != nullptr) ASheet->BringToFront();
  } else if (!AVisible) {
    FDrawPanel->SelectNextCurPaperLayer();
  }
  FDrawPanel->RepaintView();
  UpdateControl();
}

void TOstrelPaperEditor::DoRemoveLayer(TSketraLayer*) {
  FDrawPanel->SelectNextCurPaperLayer();
  UpdateControl();
  ShowProjectState(0);
}

void TOstrelPaperEditor::DoScaleChanged() {
  FBtnSacleNum->SetCaption(QStringLiteral("%1%").arg(qRound(FDrawPanel->Scale() * 100)));
  LayoutPaperList();
}

// ---- sheets ---------------------------------------------------------------------------------------

bool TOstrelPaperEditor::IsPaperNameUnique(const QString& AName, int ASkipIndex) const {
  const TPaperLayerList& list = FDrawPanel->PaperLayerList();
  for (int i = 0; i < list.Count(); ++i) {
    if (i != ASkipIndex && list[i]->Config()->PaperName() == AName) return false;
  }
  return true;
}

void TOstrelPaperEditor::CreateNewSketra(TColor32 AColor) {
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

  TSketraLayer* sheet = FDrawPanel->Create2DLayer(AColor);
  sheet->SetModified(true);
  sheet->Config()->CopyFrom(&record);
  FDrawPanel->RepaintView();
  UpdateControl();
  RefreshPaperList();
  ShowProjectState(0);
  FLastIndex = 0;
  SelectLastIndex();
  SavePaperListCur();
}

void TOstrelPaperEditor::LayoutPaperList() {
  // The sheet list panel and its show button are placed here once they exist.
}

void TOstrelPaperEditor::RefreshPaperList() {
  // The sheet list shows the draw panel's sheets; it is rebuilt here once it exists.
}

void TOstrelPaperEditor::SelectLastIndex() {
  // The sheet list selects row FLastIndex here once it exists.
}

// ---- settings files -------------------------------------------------------------------------------

QString TOstrelPaperEditor::PaperIniFile() const {
  return TConfigPath::Instance().ProjectPath(CloudUserID(), FCloud.ProjectID()) + QStringLiteral("paper.ini");
}

QString TOstrelPaperEditor::ProjectIniFile() const {
  return TConfigPath::Instance().ProjectPath(CloudUserID(), FCloud.ProjectID()) +
         QStringLiteral("%1.ini").arg(FProjectInfo->ProjectID());
}

TIniFile TOstrelPaperEditor::ProjectIni() const {
  return TIniFile(ProjectIniFile());
}

void TOstrelPaperEditor::LoadPaperListSort() {
  const std::vector<qint64> ids =
      ReadNumberList(ProjectIni().ReadString(QStringLiteral("PaperListSort"), QStringLiteral("Values"), {}));
  bool moved = false;
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
    const TPaperLayerList& list = FDrawPanel->PaperLayerList();
    for (int i = 0; i < list.Count(); ++i) {
      if (list[i]->Config()->PaperID() == *id) {
        FDrawPanel->MovePaperLayer(i, 0);
        moved = true;
      }
    }
  }
  if (moved) FDrawPanel->RepaintView();
}

void TOstrelPaperEditor::LoadPaperListVisible() {
  const QStringList values = ProjectIni()
                                 .ReadString(QStringLiteral("PaperListVisible"), QStringLiteral("Values"), {})
                                 .split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const TPaperLayerList& list = FDrawPanel->PaperLayerList();
  for (int i = 0; i < values.size() && i < list.Count(); ++i) {
    bool ok = false;
    const qint64 value = values[i].trimmed().toLongLong(&ok);
    // A broken entry leaves the sheet as the service described it.
    if (ok) list[i]->SetVisible(value != 0);
  }
}

void TOstrelPaperEditor::LoadPaperListCur() {
  const qint64 stored = ProjectIni().ReadInteger(QStringLiteral("PaperListCur"), QStringLiteral("Values"), 0);
  const TPaperLayerList& list = FDrawPanel->PaperLayerList();
  FLastIndex = stored >= 0 && stored < list.Count() ? static_cast<int>(stored) : 0;
  if (list.Count() == 0) return;
  TSketraLayer* sheet = list[list.Count() - 1 - FLastIndex];
  SelectPaperLayer(sheet, sheet->Visible());
  UpdateTipInfo(CurrentSheet());
}

void TOstrelPaperEditor::SavePaperListSort() {
  const TPaperLayerList& list = FDrawPanel->PaperLayerList();
  if (list.Count() == 0) return;
  QStringList ids;
  for (const TSketraLayer* sheet : list) ids << QString::number(sheet->Config()->PaperID());
  TIniFile ini = ProjectIni();
  ini.WriteString(QStringLiteral("PaperListSort"), QStringLiteral("Values"), ids.join(QLatin1Char(';')));
  ini.UpdateFile();
}

void TOstrelPaperEditor::SavePaperListVisible() {
  const TPaperLayerList& list = FDrawPanel->PaperLayerList();
  if (list.Count() == 0) return;
  QStringList values;
  for (const TSketraLayer* sheet : list)
    values << (sheet->Visible() ? QStringLiteral("1") : QStringLiteral("0"));
  TIniFile ini = ProjectIni();
  ini.WriteString(QStringLiteral("PaperListVisible"), QStringLiteral("Values"),
                  values.join(QLatin1Char(';')));
  ini.UpdateFile();
}

void TOstrelPaperEditor::SavePaperListCur() {
  TIniFile ini = ProjectIni();
  ini.WriteString(QStringLiteral("PaperListCur"), QStringLiteral("Values"), QString::number(FLastIndex));
  ini.UpdateFile();
}

void TOstrelPaperEditor::SavePaperBoxHeight() {
  // Nothing to remember for a project that never loaded.
  if (FProjectInfo->ProjectID() <= 0 || FPaperBoxHeight < 0) return;
  TIniFile ini(PaperIniFile());
  ini.WriteString(QStringLiteral("PaperBox"), QStringLiteral("Height"), QString::number(FPaperBoxHeight));
  ini.UpdateFile();
}

// ---- the host ---------------------------------------------------------------------------------------

void TOstrelPaperEditor::HostMessage(const TIpcMessage& AMessage) {
  const quint32 msg = AMessage.Msg;
  if (msg == 0) return;
  const auto wParam = static_cast<qint64>(AMessage.WParam);
  if (msg == FAppCloseMessage) {
    if (wParam == CloudUserID()) {
      FIsNotifyClose = true;
      FTmrSign.stop();
      close();
    }
  } else if (msg == FAppActiveMessage) {
    if (wParam == CloudUserID() && AMessage.LParam == FProjectInfo->ProjectID() &&
        FProjectInfo->ProjectID() > 0) {
      Restore();
      PostToHost(FAppActiveMessage, FBus != nullptr ? static_cast<quint64>(FBus->Handle()) : 0, 0);
    }
  } else if (msg == FAppLoginMessage) {
    ReloadUserSignInfo();
  } else if (msg == FAppDeleteProjectMessage) {
    if (wParam == FProjectInfo->ProjectID() && FProjectInfo->ProjectID() > 0) {
      if (AMessage.LParam == 0) {
        FIsFoceClose = true;
        close();
      } else if (AMessage.LParam > 0 && AMessage.LParam <= std::numeric_limits<qint32>::max()) {
        FDrawPanel->Remove2DLayer(static_cast<qint32>(AMessage.LParam));
        RefreshPaperList();
        SelectLastIndex();
      }
    }
  } else if (msg == FAppAddProjectPaperMessage) {
    // Registered so that its id is taken; the sheet arrives with the next project load.
  } else if (msg == FAppUpdateProjectPaperMessage) {
    if (wParam == FProjectInfo->ProjectID() && FProjectInfo->ProjectID() > 0 && AMessage.LParam > 0 &&
        AMessage.LParam <= std::numeric_limits<qint32>::max())
      UpdatePaperLayer(static_cast<qint32>(AMessage.LParam));
  }
}

void TOstrelPaperEditor::UpdatePaperLayer(qint32 APaperID) {
  // Only other users' sheets change behind the editor's back; the user's own are edited here.
  TSketraLayer* sheet = FDrawPanel->GetLayer(APaperID);
  if (sheet == nullptr || sheet->Config()->CreatorOstrelID() == CloudUserID()) return;
  FCloud.DownloadConfig(APaperID);
}

void TOstrelPaperEditor::ReloadUserSignInfo() {
  if (FMyOstrelID <= 0) return;
  TClientUserSignInfo user{};
  if (OstrelReadUserSignInfo(FMyOstrelID, &user)) FCloud.SetUserSignInfo(user);
}

void TOstrelPaperEditor::tmrSignTimer() {
  FCloud.ReadUserSignInfo(FMyOstrelID);
  if (OstrelGetClientState(FMyOstrelID) != 0) return;
  // As if the host had asked: the close message to this window, handled after this tick.
  TIpcMessage close;
  close.Msg = FAppCloseMessage;
  close.WParam = static_cast<quint64>(static_cast<qint64>(CloudUserID()));
  QMetaObject::invokeMethod(
      this, [this, close] { HostMessage(close); }, Qt::QueuedConnection);
}

void TOstrelPaperEditor::ReportClick() {
  PostToHost(5069, 4, 0);
}

void TOstrelPaperEditor::PostToHost(quint32 AMsg, quint64 AWParam, qint64 ALParam) {
  const qint64 host = static_cast<qint64>(OstrelGetMsgHandle(FMyOstrelID));
  if (FBus == nullptr || host <= 0) {
    qWarning() << "message" << AMsg << "not sent: no message endpoint of the host for user" << FMyOstrelID;
    return;
  }
  TIpcMessage message;
  message.Msg = AMsg;
  message.WParam = AWParam;
  message.LParam = ALParam;
  const TIpcResult sent = FBus->Post(host, message);
  if (!sent) qWarning().noquote() << "message" << AMsg << "not sent to the host:" << sent.Reason;
}

// ---- window events ----------------------------------------------------------------------------------

void TOstrelPaperEditor::resizeEvent(QResizeEvent* e) {
  TVclTitleForm::resizeEvent(e);
  if (InitFormFinish()) {
    LayoutPaperList();
    FPaintBox->UpdateScrollBars();
  }
}

void TOstrelPaperEditor::moveEvent(QMoveEvent* e) {
  TVclTitleForm::moveEvent(e);
  // The floating start button rides on the window's top-left corner.
  if (FStartButton != nullptr) FStartButton->move(x() + 10, y() + 10);
}

// ---- helpers --------------------------------------------------------------------------------------

TSketraLayer* TOstrelPaperEditor::CurrentSheet() const {
  return FDrawPanel ? FDrawPanel->CurPaperLayer() : nullptr;
}

qint32 TOstrelPaperEditor::CloudUserID() const {
  return FCloud.UserSignInfo().MyOstrelID;
}
