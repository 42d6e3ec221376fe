// The bottom bar: the zoom button, the tip, the gauge, and what they say about the project.
#include "editor/TEditorStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TViewGeometry.h"
#include "cloud/TRspDownPaperProject.h"
#include "editor/TEditorToolBar.h"
#include "host/SketraUtils.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGSkinLine.h"
#include "uikit/TXGToolButton.h"
#include "uikit/XGFonts.h"

TEditorStatusBar::TEditorStatusBar(TEditorStatusBarHost& AHost, T2DDrawPanel& APanel,
                                   const TRspDownPaperProject& AProjectInfo, QWidget& AOwner,
                                   QWidget* AParent)
    : FHost(AHost), FDrawPanel(APanel), FProjectInfo(AProjectInfo), FOwner(AOwner) {
  BuildBottomBar(AParent);
}

TEditorStatusBar::~TEditorStatusBar() = default;

void TEditorStatusBar::BuildBottomBar(QWidget* AParent) {
  FPanelBottom = new TXGPanel(AParent);
  FPanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  FPanelBottom->setFixedHeight(22);
  FPanelBottom->SetColor(TEditorToolBar::ToolBarColor());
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
  FBtnSacleNum->SetColor(TEditorToolBar::ToolBarColor());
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
  FPlHorzScrollBar->SetColor(TEditorToolBar::ToolBarColor());
  FPlHorzScrollBar->SetShowFrame(false);
  row->addWidget(FPlHorzScrollBar, 1);
}

void TEditorStatusBar::BuildMenus() {
  FPpMenuSacle = std::make_unique<TXGPopupMenu>(&FOwner);
  const char* const scales[] = {"25%", "50%", "75%", "100%", "200%", "300%", "400%"};
  for (int i = 0; i < 7; ++i) {
    TXGMenuItem* item = FPpMenuSacle->Items().Add(QString::fromLatin1(scales[i]), [this](TXGMenuItem* AItem) {
      // N251Click: the item's Tag is the scale index.
      FDrawPanel.ChangeScale(AItem->Tag);
    });
    item->Tag = i;
  }
  // Beyond the fixed levels: the largest level that shows the whole picture, or its whole width.
  FPpMenuSacle->Items().AddSeparator();
  FPpMenuSacle->Items().Add(QStringLiteral("适合窗口"), [this](TXGMenuItem*) {
    FDrawPanel.ChangeScale(FDrawPanel.FitScaleIndex(false));
  });
  FPpMenuSacle->Items().Add(QStringLiteral("适合宽度"),
                            [this](TXGMenuItem*) { FDrawPanel.ChangeScale(FDrawPanel.FitScaleIndex(true)); });
  // The current level is marked each time the menu opens.
  FPpMenuSacle->OnPopup = [this](TXGPopupMenu*) {
    TXGMenuItem& items = FPpMenuSacle->Items();
    for (int i = 0; i < static_cast<int>(TViewGeometry::ScaleTable.size()) && i < items.Count(); ++i)
      items.Item(i)->Checked = i == FDrawPanel.ScaleIndex();
  };
  FBtnSacleNum->DropMenu = FPpMenuSacle.get();
  FBtnSacleNum->OnGetDropMenuPos = [this](QWidget* Sender, QPoint& APos) {
    BtnSacleNumGetDropMenuPos(Sender, APos);
  };
  FBtnSacleNum->OnClick = [this](QWidget*) { BtnSacleNumClick(); };
}

void TEditorStatusBar::ShowProjectState(int ACode) {
  if (ACode == 0) {
    FDrawPanel.SetProjectString(QStringLiteral("底图创建：%1(%2)  %3")
                                    .arg(FProjectInfo.CreatorName(),
                                         QString::number(FProjectInfo.CreatorOstrelID()),
                                         TimeStampToStr(FProjectInfo.UploadTime())));
    return;
  }
  const QString text = ACode == kInvalidProjectType
                           ? QStringLiteral("无效的项目类型")
                           : QStringLiteral("提示：加载项目失败，错误码 %1").arg(ACode);
  FDrawPanel.SetProjectString(text);
  FLbTipInfo->setText(text);
  FLbTipInfo->show();
}

void TEditorStatusBar::UpdateTipInfo(TSketraLayer* ASheet) {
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
  const bool manager = FProjectInfo.GroupManagerOstrelID() == FHost.CloudUserID();
  if (manager)
    FLbTipInfo->setText(visible ? QStringLiteral("当前硫酸纸您无权编辑，您是当前云组组长可以删除该硫酸纸。")
                                : QStringLiteral("当前硫酸纸被隐藏，您是当前云组组长可以删除该硫酸纸。"));
  else
    FLbTipInfo->setText(visible ? QStringLiteral("当前硫酸纸您无权编辑。")
                                : QStringLiteral("当前硫酸纸被隐藏，而且您无权编辑。"));
}

void TEditorStatusBar::BtnSacleNumClick() {
  FBtnSacleNum->ShowDropMenu();
}

void TEditorStatusBar::BtnSacleNumGetDropMenuPos(QWidget*, QPoint& APos) {
  const QPoint origin = FPanelBottom->mapToGlobal(QPoint(0, 0));
  // Rows are 22 pixels, separators 4, with 4 more for the frame: the menu ends on the bar's top edge.
  int height = 4;
  const TXGMenuItem& items = FPpMenuSacle->Items();
  for (int i = 0; i < items.Count(); ++i)
    if (items.Item(i)->Visible) height += items.Item(i)->IsSeparator() ? 4 : 22;
  APos = QPoint(origin.x(), origin.y() - height);
}

void TEditorStatusBar::DoScaleChanged() {
  FBtnSacleNum->SetCaption(QStringLiteral("%1%").arg(qRound(FDrawPanel.Scale() * 100)));
  FHost.LayoutPaperList();
}

TSketraLayer* TEditorStatusBar::CurrentSheet() const {
  return FHost.CurrentSheet();
}
