// The project load: the base picture and every sheet's archive are read and decoded on a worker
// thread; the window takes the picture, then one sheet per turn of the event loop, so that it keeps
// painting and answering while a large project comes in.
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>
#include <exception>

#include "canvas/T2DDrawPanel.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TProjectLoadWorker.h"
#include "editor/TVclMessageDlgForm.h"
#include "records/TSketraConfigItem.h"
#include "records/TSketraConfigList.h"
#include "sheets/TSheetLoad.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGSkinLine.h"
#include "uikit/TXGToolButton.h"

// One sheet's archive as the worker read it.
struct TOstrelPaperEditor::TLoadedSheet {
  bool Found = false;  // there was an archive: the sheet is built from Load
  TSheetLoad Load;
};

void TOstrelPaperEditor::DoProjectDownFinish(TSketraCloud*, qint32 AErrorID, qint32 AProjectID) {
  // A load still under way gives way to this one.
  StopProjectLoad();
  if (AErrorID != 0) {
    FGauge->hide();
    ShowProjectState(AErrorID);
    return;
  }
  FProjectInfo->CopyFrom(FCloud.PaperProjectInfo().get());

  // The same name the download wrote, whatever the file address ends with; the decoder names it
  // after its content before it opens it, so that the name kept is the file that was loaded.
  const QString file = TSketraCloud::BaseFileName(FProjectInfo->ProjectID(), FProjectInfo->FileType());
  if (!QFileInfo::exists(file)) {
    qWarning().noquote() << "base picture" << file << "is missing after the project download";
    FGauge->hide();
    FinishProjectLoad();
    // The load ends here, and the window says so instead of still saying it is loading.
    ShowProjectState(TSketraCloud::kBaseFileFailed);
    return;
  }
  FDrawPanel->SetProjectID(AProjectID);
  // The records as they are now: a later download may change the project's list while this runs.
  FLoadRecords.clear();
  const TSketraConfigList* list = FProjectInfo->PaperList();
  for (int i = 0; list != nullptr && i < list->Count(); ++i) {
    auto record = std::make_unique<TSketraConfigItem>();
    record->CopyFrom(list->GetItem(i));
    FLoadRecords.push_back(std::move(record));
  }
  FLoadedSheets = 0;
  FLoadSheets.clear();
  FIsLoadingProject = true;
  // The gauge keeps showing the download's end (200 of 200) while the sheets are read: it counts the
  // download's steps only, as the cloud reports them, and is hidden when the load is done.
  FGauge->show();
  TProjectLoadWorker* worker = FLoadWorker.get();
  worker->Start([this, worker, file] {
    auto picture = std::make_shared<T2DDrawPanel::TBasePicture>();
    picture->FileName = file;
    // Whatever happens, the window hears of it: a picture it cannot show is reported as such.
    try {
      *picture = T2DDrawPanel::DecodePicture(file);
    } catch (const std::exception& e) {
      qWarning().noquote() << "base picture" << file << "could not be decoded:" << e.what();
    }
    worker->Post([this, picture] { ProjectPictureDecoded(picture->FileName, picture->Image); });
  });
}

void TOstrelPaperEditor::ProjectPictureDecoded(const QString& AFileName, const QImage& AImage) {
  // Sheets are laid over a picture: without a readable one there is nothing to draw on.
  if (!FDrawPanel->AttachPicture(T2DDrawPanel::TBasePicture{AFileName, AImage})) {
    FinishProjectLoad();
    ShowProjectState(TSketraCloud::kBaseFileFailed);
    return;
  }
  FBasePictureFile = AFileName;
  if (FLoadRecords.empty()) {
    SheetsLoaded();
    return;
  }
  // The worker reads the archives in list order; each sheet is attached as its archive comes in.
  const QString folder = FDrawPanel->ProjectPath();
  const TSheetTileGrid grid{LineTileSize, FDrawPanel->PictureWidth(), FDrawPanel->PictureHeight()};
  std::vector<QString> archives;
  for (const auto& record : FLoadRecords)
    archives.push_back(TSketraLayer::ArchiveFileName(folder, record->PaperID()));
  TProjectLoadWorker* worker = FLoadWorker.get();
  worker->Start([this, worker, archives, folder, grid] {
    for (size_t i = 0; i < archives.size(); ++i) {
      const QString& archive = archives[i];
      if (worker->Stopping()) return;
      // An archive with media files is extracted only once the sheets before it are attached:
      // sheets name their voice files by position ("0.audio") in the same folder, and a voice note
      // reads its file when it is made, so a later archive must not replace the file before then.
      if (i > 0 && TSheetLoad::HasMedia(archive) && !worker->WaitForAttached(static_cast<int>(i))) return;
      auto sheet = std::make_shared<TLoadedSheet>();
      sheet->Found = QFileInfo(archive).isFile();
      if (sheet->Found) {
        // A sheet whose archive fails is still attached, empty, with the reason in its report.
        try {
          sheet->Load = TSheetLoad::Read(archive, folder, grid);
        } catch (const std::exception& e) {
          sheet->Load = TSheetLoad();
          sheet->Load.AddReport(
              QStringLiteral("archive cannot be read: %1").arg(QString::fromUtf8(e.what())));
        }
        // Read once: the next save writes a new archive.
        QFile::remove(archive);
      }
      worker->Post([this, sheet] { SheetRead(sheet); });
    }
  });
}

void TOstrelPaperEditor::SheetRead(const std::shared_ptr<TLoadedSheet>& ASheet) {
  // Attached from a timer, one sheet per turn of the event loop: sheets that arrive together would
  // otherwise all be attached in one go, between two paints.
  FLoadReady.push_back(ASheet);
  if (!FTmrAttach.isActive()) FTmrAttach.start();
}

void TOstrelPaperEditor::AttachNextSheet() {
  if (FLoadReady.empty()) return;
  const std::shared_ptr<TLoadedSheet> sheet = std::move(FLoadReady.front());
  FLoadReady.pop_front();
  AttachLoadedSheet(*sheet);
  FLoadWorker->CountAttached();
  if (!FLoadReady.empty()) FTmrAttach.start();
}

void TOstrelPaperEditor::AttachLoadedSheet(TLoadedSheet& ASheet) {
  if (!FIsLoadingProject || FLoadedSheets >= static_cast<int>(FLoadRecords.size())) return;
  const TSketraConfigItem* record = FLoadRecords[static_cast<size_t>(FLoadedSheets)].get();
  TSketraLayer* sheet = FDrawPanel->Create2DLayer(PaperColorOf(record->Color()));
  // No sheet is current until all are in: nothing can be drawn, pasted or styled on a sheet that
  // is still loading (the load ends by choosing the current sheet).
  FDrawPanel->SetCurPaperLayer(nullptr);
  // Shown when all are in: the view composes the whole stack once, not again after every sheet.
  sheet->SetVisible(false);
  FLoadSheets.push_back(sheet);
  sheet->Config()->CopyFrom(record);
  if (ASheet.Found) {
    sheet->AttachLoad(ASheet.Load);
    sheet->NotifyUpdate();
  }
  ++FLoadedSheets;
  if (FLoadedSheets == static_cast<int>(FLoadRecords.size())) SheetsLoaded();
}

void TOstrelPaperEditor::SheetsLoaded() {
  for (size_t i = 0; i < FLoadSheets.size() && i < FLoadRecords.size(); ++i)
    if (FLoadSheets[i] != nullptr) FLoadSheets[i]->SetVisible(FLoadRecords[i]->ColorStatus() == CS_True);
  FDrawPanel->SelectNextCurPaperLayer();
  FIsAllowWork = true;
  FinishProjectLoad();
  // After the load's own handling has returned: the box runs an event loop of its own.
  QTimer::singleShot(0, this, [this] { ReportFailedSheetFiles(); });
}

void TOstrelPaperEditor::ReportFailedSheetFiles() {
  QStringList lines;
  for (const TSketraCloud::TFailedFile& failed : FCloud.FailedFiles()) {
    const TSketraLayer* sheet = failed.PaperID > 0 ? FDrawPanel->GetLayer(failed.PaperID) : nullptr;
    if (sheet == nullptr) continue;
    const QString why =
        failed.Reason.ErrMsg.isEmpty() ? QString::number(failed.Reason.ErrorID) : failed.Reason.ErrMsg;
    lines << QStringLiteral("未能从云端下载硫酸纸「%1」的文件（%2），它现在显示为空。")
                 .arg(sheet->Config()->PaperName(), why);
  }
  if (lines.isEmpty()) return;
  lines << QStringLiteral("请稍后在硫酸纸列表中用「更新配置」再次下载，再在上面标注。");
  ShowMessageDlg(lines.join(QLatin1Char('\n')), DT_Hint, this);
}

void TOstrelPaperEditor::FinishProjectLoad() {
  // The caption names the project once it is there to work on (a host waits for it).
  setWindowTitle(QStringLiteral("%1 - %2(%3) - Sketra")
                     .arg(FProjectInfo->ProjectName(), FProjectInfo->GroupName(),
                          QString::number(FProjectInfo->GroupID())));
  FHost->update();
  FIsLoadingProject = false;
  FLoadRecords.clear();
  FLoadSheets.clear();
  FGauge->hide();
  FGauge->setRange(0, 200);
  LoadPaperListSort();
  LoadPaperListVisible();
  LoadPaperListCur();
  FDrawPanel->SetInited(true);
  FPaintBox->UpdateScrollBars();
  ShowProjectState(0);
  FDrawPanel->RepaintView();
  FPnlShowPaperList->show();
  FBtnSacleNum->show();
  FBevel->show();
  LayoutPaperList();
  UpdateControl();
  // Asked once the window has shown the loaded project.
  if (FIsAllowWork)
    QMetaObject::invokeMethod(
        this, [this] { OfferDrafts(); }, Qt::QueuedConnection);
  // What the host asked about single sheets while they were coming in, in the order it came.
  if (!FIsSaving) {
    std::vector<TIpcMessage> pending;
    pending.swap(FPendingHostMessages);
    for (const TIpcMessage& message : pending) HostMessage(message);
  }
}

void TOstrelPaperEditor::StopProjectLoad() {
  if (FLoadWorker) FLoadWorker->Stop();
  FTmrAttach.stop();
  FLoadReady.clear();
  FIsLoadingProject = false;
  // Sheets a stopped load attached are shown as their records say; the rest never came.
  for (size_t i = 0; i < FLoadSheets.size() && i < FLoadRecords.size(); ++i)
    if (FLoadSheets[i] != nullptr) FLoadSheets[i]->SetVisible(FLoadRecords[i]->ColorStatus() == CS_True);
  FLoadRecords.clear();
  FLoadSheets.clear();
}
