#include "editor/TEditorMarkup.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TMarkupExport.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "cloud/TRspDownPaperProject.h"
#include "cloud/TSketraCloud.h"
#include "drawing/T2DAudioItem.h"
#include "editor/TMarkupListPanel.h"
#include "editor/TSheetHolds.h"
#include "editor/TVclMessageDlgForm.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"

namespace {

// Draws the markup list's outline over the view; takes no input.
class TMarkupOutline : public QWidget {
 public:
  TMarkupOutline(QWidget* AParent, T2DDrawPanel* APanel, TMarkupListPanel* AList)
      : QWidget(AParent), FPanel(APanel), FList(AList) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QRectF outline = FList->Outline();
    if (outline.isEmpty() && outline.isNull()) return;
    const TFloatRect picture = FPanel->PictureViewRect();
    const double scale = FPanel->Scale();
    const QRectF onView(picture.Left + outline.left() * scale, picture.Top + outline.top() * scale,
                        outline.width() * scale, outline.height() * scale);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xEA, 0x81, 0x2E), 3, Qt::DashLine));
    p.drawRect(onView.adjusted(-6, -6, 6, 6));
  }

 private:
  T2DDrawPanel* FPanel;
  TMarkupListPanel* FList;
};

}  // namespace

TEditorMarkup::TEditorMarkup(TEditorMarkupHost& AHost, QWidget* AOwner, QWidget& AViewArea,
                             TPaintBox32Ex& APaintBox, T2DDrawPanel& APanel, QProgressBar& AGauge,
                             TSheetHolds& AHolds, const TSketraCloud& ACloud,
                             const TRspDownPaperProject& AProjectInfo)
    : FHost(AHost),
      FOwner(AOwner),
      FViewArea(AViewArea),
      FPaintBox(APaintBox),
      FDrawPanel(APanel),
      FGauge(AGauge),
      FHolds(AHolds),
      FCloud(ACloud),
      FProjectInfo(AProjectInfo) {}

bool TEditorMarkup::IsMarkupListShown() const {
  return FMarkupList != nullptr && FMarkupList->isVisible();
}

void TEditorMarkup::ShowMarkupList(bool AShow) {
  if (FMarkupList == nullptr) {
    if (!AShow) return;
    FMarkupList = new TMarkupListPanel(&FDrawPanel, &FViewArea);
    FMarkupList->OnPlayVoice = [](const TMarkupRow& ARow) {
      if (auto* voice = dynamic_cast<T2DAudioItem*>(const_cast<T2DDrawObjectItem*>(ARow.Item)))
        voice->OnPlay();
    };
    FMarkupList->CoveredView = [this] {
      const auto inView = [this](const QWidget* AWidget) {
        return QRect(FPaintBox.mapFromGlobal(AWidget->mapToGlobal(QPoint(0, 0))), AWidget->size());
      };
      std::vector<QRect> covered{inView(FMarkupList)};
      for (const QWidget* other : FHost.ViewOverlays())
        if (other != nullptr && other->isVisible()) covered.push_back(inView(other));
      return covered;
    };
    auto* outline = new TMarkupOutline(&FPaintBox, &FDrawPanel, FMarkupList);
    FMarkupOutline = outline;
    FMarkupList->OnOutlineChanged = [this] {
      FMarkupOutline->setGeometry(FPaintBox.rect());
      FMarkupOutline->raise();
      FMarkupOutline->show();
      FMarkupOutline->update();
      FHost.UpdateControl();
    };
  }
  if (!AShow) {
    FMarkupList->hide();
    return;
  }
  // Left of the sheet list, which keeps the right edge.
  FMarkupList->move(8, 4);
  FMarkupList->resize(std::min(560, std::max(360, FViewArea.width() - 300)),
                      std::min(420, std::max(200, FViewArea.height() - 30)));
  FMarkupList->Refresh();
  FMarkupList->show();
  FMarkupList->raise();
}

void TEditorMarkup::MarkupListChanged() {
  if (FMarkupList == nullptr || !FMarkupList->isVisible() || FMarkupRefreshPending) return;
  FMarkupRefreshPending = true;
  QTimer::singleShot(0, FOwner, [this] {
    FMarkupRefreshPending = false;
    if (FMarkupList != nullptr && FMarkupList->isVisible()) FMarkupList->Refresh();
  });
}

void TEditorMarkup::ExportMarkupClick(TExportKind AKind) {
  const char* filter = AKind == TExportKind::Csv   ? "CSV (*.csv)"
                       : AKind == TExportKind::Png ? "PNG (*.png)"
                                                   : "PDF (*.pdf)";
  const char* suffix = AKind == TExportKind::Csv ? ".csv" : AKind == TExportKind::Png ? ".png" : ".pdf";
  const TSheetHold hold(FHolds);
  QString file = QFileDialog::getSaveFileName(FOwner, QStringLiteral("导出（不含隐藏的硫酸纸）"),
                                              SuggestedFileName(AKind), QString::fromLatin1(filter));
  if (file.isEmpty()) return;
  if (!file.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) file += QLatin1String(suffix);
  ExportMarkup(AKind, file);
}

QString TEditorMarkup::SuggestedFileName(TExportKind AKind) const {
  const char* suffix = AKind == TExportKind::Csv ? ".csv" : AKind == TExportKind::Png ? ".png" : ".pdf";
  return SuggestedExportName(FProjectInfo.ProjectName(), QDate::currentDate(), QString::fromLatin1(suffix));
}

TExportTitle TEditorMarkup::ExportTitle() const {
  TExportTitle title;
  title.Project = FProjectInfo.ProjectName();
  title.Group = FProjectInfo.GroupName();
  title.ExportedAt = QDateTime::currentDateTime();
  const TClientUserSignInfo user = FCloud.UserSignInfo();
  qsizetype n = 0;
  while (n < qsizetype(std::size(user.NickName)) && user.NickName[n] != 0) ++n;
  const QString nick = QString::fromUtf16(user.NickName, n);
  title.ExportedBy =
      user.MyOstrelID > 0 ? QStringLiteral("%1(%2)").arg(nick, QString::number(user.MyOstrelID)) : nick;
  // Top sheet first, as the sheet list shows them.
  const auto& sheets = FDrawPanel.PaperLayerList();
  for (int i = sheets.Count() - 1; i >= 0; --i) {
    const QString name = sheets[i]->Config()->PaperName();
    (sheets[i]->Visible() ? title.Sheets : title.HiddenSheets) << name;
  }
  return title;
}

bool TEditorMarkup::ExportMarkup(TExportKind AKind, const QString& AFileName) {
  // The rows name sheets and items, and the gauge lets events through while they are written.
  const TSheetHold hold(FHolds);
  std::vector<TMarkupRow> rows;
  if (FMarkupList != nullptr) {
    FMarkupList->Refresh();
    rows = FMarkupList->Rows();
  } else {
    std::vector<const TSketraLayer*> sheets;
    for (int i = 0; i < FDrawPanel.PaperLayerList().Count(); ++i)
      sheets.push_back(FDrawPanel.PaperLayerList()[i]);
    TMarkupTable table;
    table.Build(sheets);
    rows = table.Rows();
  }
  // The export is what the user sees: the list's rows of the shown sheets, like the picture.
  std::erase_if(rows, [](const TMarkupRow& ARow) { return !ARow.SheetVisible; });
  // The bottom bar's gauge shows how far a long export is.
  const TExportProgress progress = [this](int ADone, int ATotal) {
    if (ATotal > 0) {
      FGauge.setValue(FGauge.maximum() * ADone / ATotal);
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
  };
  TExportResult result;
  if (AKind == TExportKind::Csv) {
    result = WriteMarkupCsv(rows, AFileName, progress);
  } else {
    // The picture at 100 % with the shown sheets, without the selection frame; the view is put back.
    const double scale = FDrawPanel.Scale();
    const double scrollX = FDrawPanel.ScrollX(), scrollY = FDrawPanel.ScrollY();
    const int viewW = FDrawPanel.ViewWidth(), viewH = FDrawPanel.ViewHeight();
    FDrawPanel.ClearSelection();
    const QImage image = RenderPanelImage(FDrawPanel);
    FDrawPanel.SetScale(scale);
    FDrawPanel.SetViewSize(viewW, viewH);
    FDrawPanel.SetScrollPosition(scrollX, scrollY);
    FDrawPanel.RepaintView();
    result = AKind == TExportKind::Png ? WriteImagePng(NumberedImage(image, rows), AFileName)
                                       : WriteMarkupPdf(image, rows, AFileName, ExportTitle(), progress);
  }
  FGauge.setValue(0);
  if (!result.Ok) {
    ShowMessageDlg(QStringLiteral("导出失败：") + result.Error, DT_Error, FOwner);
    return false;
  }
  FHost.UpdateControl();
  return true;
}
