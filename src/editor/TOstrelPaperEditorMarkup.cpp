// The markup list panel in the window, its outline over the view, and the exports of the system menu.
#include <QApplication>
#include <QFileDialog>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TMarkupExport.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "drawing/T2DAudioItem.h"
#include "editor/TMarkupListPanel.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TVclMessageDlgForm.h"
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

void TOstrelPaperEditor::ShowMarkupList(bool AShow) {
  if (FMarkupList == nullptr) {
    if (!AShow) return;
    FMarkupList = new TMarkupListPanel(FDrawPanel.get(), FPlDrawControl);
    FMarkupList->OnPlayVoice = [](const TMarkupRow& ARow) {
      if (auto* voice = dynamic_cast<T2DAudioItem*>(const_cast<T2DDrawObjectItem*>(ARow.Item)))
        voice->OnPlay();
    };
    FMarkupList->CoveredView = [this] {
      const auto inView = [this](const QWidget* AWidget) {
        return QRect(FPaintBox->mapFromGlobal(AWidget->mapToGlobal(QPoint(0, 0))), AWidget->size());
      };
      std::vector<QRect> covered{inView(FMarkupList)};
      for (const QWidget* other : {static_cast<QWidget*>(FSheetList->GBPaperList()),
                                   static_cast<QWidget*>(FSheetList->PnlShowPaperList())})
        if (other != nullptr && other->isVisible()) covered.push_back(inView(other));
      return covered;
    };
    auto* outline = new TMarkupOutline(FPaintBox, FDrawPanel.get(), FMarkupList);
    FMarkupOutline = outline;
    FMarkupList->OnOutlineChanged = [this] {
      FMarkupOutline->setGeometry(FPaintBox->rect());
      FMarkupOutline->raise();
      FMarkupOutline->show();
      FMarkupOutline->update();
      UpdateControl();
    };
  }
  if (!AShow) {
    FMarkupList->hide();
    return;
  }
  // Left of the sheet list, which keeps the right edge.
  FMarkupList->move(8, 4);
  FMarkupList->resize(std::min(560, std::max(360, FPlDrawControl->width() - 300)),
                      std::min(420, std::max(200, FPlDrawControl->height() - 30)));
  FMarkupList->Refresh();
  FMarkupList->show();
  FMarkupList->raise();
}

void TOstrelPaperEditor::MarkupListChanged() {
  if (FMarkupList == nullptr || !FMarkupList->isVisible() || FMarkupRefreshPending) return;
  FMarkupRefreshPending = true;
  QTimer::singleShot(0, this, [this] {
    FMarkupRefreshPending = false;
    if (FMarkupList != nullptr && FMarkupList->isVisible()) FMarkupList->Refresh();
  });
}

void TOstrelPaperEditor::ExportMarkupClick(TExportKind AKind) {
  const char* filter = AKind == TExportKind::Csv   ? "CSV (*.csv)"
                       : AKind == TExportKind::Png ? "PNG (*.png)"
                                                   : "PDF (*.pdf)";
  const char* suffix = AKind == TExportKind::Csv ? ".csv" : AKind == TExportKind::Png ? ".png" : ".pdf";
  const TSheetHold hold(FHolds);
  QString file =
      QFileDialog::getSaveFileName(this, QStringLiteral("导出"), QString(), QString::fromLatin1(filter));
  if (file.isEmpty()) return;
  if (!file.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) file += QLatin1String(suffix);
  ExportMarkup(AKind, file);
}

bool TOstrelPaperEditor::ExportMarkup(TExportKind AKind, const QString& AFileName) {
  // The rows name sheets and items, and the gauge lets events through while they are written.
  const TSheetHold hold(FHolds);
  std::vector<TMarkupRow> rows;
  if (FMarkupList != nullptr) {
    FMarkupList->Refresh();
    rows = FMarkupList->Rows();
  } else {
    std::vector<const TSketraLayer*> sheets;
    for (int i = 0; i < FDrawPanel->PaperLayerList().Count(); ++i)
      sheets.push_back(FDrawPanel->PaperLayerList()[i]);
    TMarkupTable table;
    table.Build(sheets);
    rows = table.Rows();
  }
  // The export is what the user sees: the list's rows of the shown sheets, like the picture.
  std::erase_if(rows, [](const TMarkupRow& ARow) { return !ARow.SheetVisible; });
  // The bottom bar's gauge shows how far a long export is.
  const TExportProgress progress = [this](int ADone, int ATotal) {
    if (FGauge != nullptr && ATotal > 0) {
      FGauge->setValue(FGauge->maximum() * ADone / ATotal);
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
  };
  TExportResult result;
  if (AKind == TExportKind::Csv) {
    result = WriteMarkupCsv(rows, AFileName, progress);
  } else {
    // The picture at 100 % with the shown sheets, without the selection frame; the view is put back.
    const double scale = FDrawPanel->Scale();
    const double scrollX = FDrawPanel->ScrollX(), scrollY = FDrawPanel->ScrollY();
    const int viewW = FDrawPanel->ViewWidth(), viewH = FDrawPanel->ViewHeight();
    FDrawPanel->ClearSelection();
    const QImage image = RenderPanelImage(*FDrawPanel);
    FDrawPanel->SetScale(scale);
    FDrawPanel->SetViewSize(viewW, viewH);
    FDrawPanel->SetScrollPosition(scrollX, scrollY);
    FDrawPanel->RepaintView();
    result = AKind == TExportKind::Png ? WriteImagePng(image, AFileName)
                                       : WriteMarkupPdf(image, rows, AFileName, progress);
  }
  if (FGauge != nullptr) FGauge->setValue(0);
  if (!result.Ok) {
    ShowMessageDlg(QStringLiteral("导出失败：") + result.Error, DT_Error, this);
    return false;
  }
  UpdateControl();
  return true;
}
