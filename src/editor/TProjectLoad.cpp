// The project load: the base picture and every sheet's archive are read and decoded on a worker
// thread; the window takes the picture, then one sheet per turn of the event loop, so that it keeps
// painting and answering while a large project comes in.
#include "editor/TProjectLoad.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "canvas/T2DDrawPanel.h"
#include "cloud/CloudClasses.h"
#include "cloud/TRspDownPaperProject.h"
#include "cloud/TSketraCloud.h"
#include "editor/PaperColor.h"
#include "editor/TProjectLoadWorker.h"
#include "editor/TVclMessageDlgForm.h"
#include "records/TSketraConfigItem.h"
#include "records/TSketraConfigList.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSheetLoad.h"
#include "sheets/TSketraLayer.h"

namespace {

// Whether loading nothing over the sheet would lose anything: items, ink or unsaved changes.
bool SheetHasContent(const TSketraLayer& ASheet) {
  if (ASheet.Modified() || ASheet.DrawObjectList().Count() > 0) return true;
  for (int i = 0; i < ASheet.LineLayerCount(); ++i)
    if (const TInkLayer* tile = ASheet.LineLayer(i); tile != nullptr && tile->AnyInk()) return true;
  return false;
}

}  // namespace

TProjectLoad::TProjectLoad(TProjectLoadHost& AHost, QWidget* AOwner, QProgressBar& AGauge,
                           T2DDrawPanel& APanel, TSketraCloud& ACloud, TRspDownPaperProject& AProjectInfo)
    : FHost(AHost),
      FOwner(AOwner),
      FGauge(AGauge),
      FDrawPanel(APanel),
      FCloud(ACloud),
      FProjectInfo(AProjectInfo),
      FLoadWorker(std::make_unique<TProjectLoadWorker>()),
      FSheetWorker(std::make_unique<TProjectLoadWorker>()) {
  FTmrAttach.setSingleShot(true);
  FTmrAttach.setInterval(0);
  QObject::connect(&FTmrAttach, &QTimer::timeout, AOwner, [this] { AttachNextSheet(); });
}

TProjectLoad::~TProjectLoad() {
  StopWorker();
}

void TProjectLoad::StopWorker() {
  FLoadWorker->Stop();
  FSheetWorker->Stop();
  FTmrAttach.stop();
}

void TProjectLoad::SheetRemoved(TSketraLayer* ASheet) {
  std::replace(FLoadSheets.begin(), FLoadSheets.end(), ASheet, static_cast<TSketraLayer*>(nullptr));
}

// One sheet's archive as the worker read it.
struct TProjectLoad::TLoadedSheet {
  bool Found = false;  // there was an archive: the sheet is built from Load
  TSheetLoad Load;
};

void TProjectLoad::DoProjectDownFinish(TSketraCloud*, qint32 AErrorID, qint32 AProjectID) {
  // A load still under way gives way to this one.
  StopProjectLoad();
  if (AErrorID != 0) {
    FGauge.hide();
    FHost.ShowProjectState(AErrorID);
    return;
  }
  FProjectInfo.CopyFrom(FCloud.PaperProjectInfo().get());

  // The same name the download wrote, whatever the file address ends with; the decoder names it
  // after its content before it opens it, so that the name kept is the file that was loaded.
  const QString file = TSketraCloud::BaseFileName(FProjectInfo.ProjectID(), FProjectInfo.FileType());
  if (!QFileInfo::exists(file)) {
    qWarning().noquote() << "base picture" << file << "is missing after the project download";
    FGauge.hide();
    FinishProjectLoad();
    // The load ends here, and the window says so instead of still saying it is loading.
    FHost.ShowProjectState(TSketraCloud::kBaseFileFailed);
    return;
  }
  FDrawPanel.SetProjectID(AProjectID);
  // The records as they are now: a later download may change the project's list while this runs.
  FLoadRecords.clear();
  const TSketraConfigList* list = FProjectInfo.PaperList();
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
  FGauge.show();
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

void TProjectLoad::ProjectPictureDecoded(const QString& AFileName, const QImage& AImage) {
  // Sheets are laid over a picture: without a readable one there is nothing to draw on.
  if (!FDrawPanel.AttachPicture(T2DDrawPanel::TBasePicture{AFileName, AImage})) {
    FinishProjectLoad();
    FHost.ShowProjectState(TSketraCloud::kBaseFileFailed);
    return;
  }
  FBasePictureFile = AFileName;
  if (FLoadRecords.empty()) {
    SheetsLoaded();
    return;
  }
  // The worker reads the archives in list order; each sheet is attached as its archive comes in.
  const QString folder = FDrawPanel.ProjectPath();
  const TSheetTileGrid grid{LineTileSize, FDrawPanel.PictureWidth(), FDrawPanel.PictureHeight()};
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

void TProjectLoad::SheetRead(const std::shared_ptr<TLoadedSheet>& ASheet) {
  // Attached from a timer, one sheet per turn of the event loop: sheets that arrive together would
  // otherwise all be attached in one go, between two paints.
  FLoadReady.push_back(ASheet);
  if (!FTmrAttach.isActive()) FTmrAttach.start();
}

void TProjectLoad::AttachNextSheet() {
  if (FLoadReady.empty()) return;
  const std::shared_ptr<TLoadedSheet> sheet = std::move(FLoadReady.front());
  FLoadReady.pop_front();
  AttachLoadedSheet(*sheet);
  FLoadWorker->CountAttached();
  if (!FLoadReady.empty()) FTmrAttach.start();
}

void TProjectLoad::AttachLoadedSheet(TLoadedSheet& ASheet) {
  if (!FIsLoadingProject || FLoadedSheets >= static_cast<int>(FLoadRecords.size())) return;
  const TSketraConfigItem* record = FLoadRecords[static_cast<size_t>(FLoadedSheets)].get();
  TSketraLayer* sheet = FDrawPanel.Create2DLayer(PaperColorOf(record->Color()));
  // No sheet is current until all are in: nothing can be drawn, pasted or styled on a sheet that
  // is still loading (the load ends by choosing the current sheet).
  FDrawPanel.SetCurPaperLayer(nullptr);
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

void TProjectLoad::SheetsLoaded() {
  for (size_t i = 0; i < FLoadSheets.size() && i < FLoadRecords.size(); ++i)
    if (FLoadSheets[i] != nullptr) FLoadSheets[i]->SetVisible(FLoadRecords[i]->ColorStatus() == CS_True);
  FDrawPanel.SelectNextCurPaperLayer();
  FIsAllowWork = true;
  FinishProjectLoad();
  // After the load's own handling has returned: the box runs an event loop of its own.
  QTimer::singleShot(0, FOwner, [this] { ReportFailedSheetFiles(); });
}

void TProjectLoad::ReportFailedSheetFiles() {
  QStringList lines;
  for (const TSketraCloud::TFailedFile& failed : FCloud.FailedFiles()) {
    const TSketraLayer* sheet = failed.PaperID > 0 ? FDrawPanel.GetLayer(failed.PaperID) : nullptr;
    if (sheet == nullptr) continue;
    const QString why =
        failed.Reason.ErrMsg.isEmpty() ? QString::number(failed.Reason.ErrorID) : failed.Reason.ErrMsg;
    lines << QStringLiteral("未能从云端下载硫酸纸「%1」的文件（%2），它现在显示为空。")
                 .arg(sheet->Config()->PaperName(), why);
  }
  if (lines.isEmpty()) return;
  lines << QStringLiteral("请稍后在硫酸纸列表中用「更新配置」再次下载，再在上面标注。");
  ShowMessageDlg(lines.join(QLatin1Char('\n')), DT_Hint, FOwner);
}

void TProjectLoad::FinishProjectLoad() {
  FIsLoadingProject = false;
  FLoadRecords.clear();
  FLoadSheets.clear();
  FGauge.hide();
  FGauge.setRange(0, 200);
  FHost.ProjectLoadFinished();
}

void TProjectLoad::StopProjectLoad() {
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

void TProjectLoad::DoProjectDownProgress(TSketraCloud*, qint32 AProgress) {
  FGauge.setValue(AProgress);
}

void TProjectLoad::DoConfigDownloadFinish(TSketraCloud*, qint32 AErrorID, qint32 APaperID) {
  const auto flight = FSheetFlights.find(APaperID);
  if (AErrorID != 0) {
    // A sheet deleted on the cloud cannot be fetched any more; there is nothing to tell.
    if (FDeletedSheets.count(APaperID) > 0 || (flight != FSheetFlights.end() && flight->second.Adding)) {
      // A sheet someone made that could not be fetched comes with the next load of the project; the
      // user's work is not interrupted for it.
      qWarning() << "sheet" << APaperID << "made on the cloud could not be downloaded, error" << AErrorID;
      SheetFlightEnded(APaperID);
      return;
    }
    SheetFlightEnded(APaperID);
    FHost.ShowProjectState(AErrorID);
    // Nothing was loaded over the sheet; what it holds stays, and the user learns that it did.
    const TSketraLayer* sheet = FDrawPanel.GetLayer(APaperID);
    if (sheet != nullptr && SheetHasContent(*sheet))
      ShowMessageDlg(QStringLiteral("未能从云端下载硫酸纸「%1」的文件，已保留当前内容。")
                         .arg(sheet->Config()->PaperName()),
                     DT_Hint, FOwner);
    return;
  }
  // Only over the loaded base picture: the file the project load opened.
  if (FBasePictureFile.isEmpty() || !QFileInfo::exists(FBasePictureFile)) {
    SheetFlightEnded(APaperID);
    return;
  }
  // The archive is read off the user-interface thread, one sheet after another.
  FSheetReads.push_back(APaperID);
  StartNextSheetRead();
}

void TProjectLoad::StartNextSheetRead() {
  // While a save or a box holds the sheets the project folder is theirs: reading waits too.
  if (FSheetReading || FSheetReads.empty() || FHost.IsSheetAttachHeld()) return;
  const qint32 paperID = FSheetReads.front();
  FSheetReads.pop_front();
  FSheetReading = true;
  const QString folder = FDrawPanel.ProjectPath();
  const TSheetTileGrid grid{LineTileSize, FDrawPanel.PictureWidth(), FDrawPanel.PictureHeight()};
  const QString archive = TSketraLayer::ArchiveFileName(folder, paperID);
  // With no archive on the cloud, a file lying there is the user's (a failed upload's) and stays.
  bool onCloud = false;
  const std::unique_ptr<TRspDownPaperProject> project = FCloud.PaperProjectInfo();
  const TSketraConfigList* list = project->PaperList();
  for (int i = 0; list != nullptr && i < list->Count(); ++i)
    if (list->GetItem(i)->PaperID() == paperID) onCloud = !list->GetItem(i)->DownURL().trimmed().isEmpty();
  TProjectLoadWorker* worker = FSheetWorker.get();
  worker->Start([this, worker, paperID, archive, folder, grid, onCloud] {
    auto sheet = std::make_shared<TLoadedSheet>();
    sheet->Found = onCloud && QFileInfo(archive).isFile();
    if (sheet->Found) {
      try {
        sheet->Load = TSheetLoad::Read(archive, folder, grid);
      } catch (const std::exception& e) {
        sheet->Load = TSheetLoad();
        sheet->Load.AddReport(QStringLiteral("archive cannot be read: %1").arg(QString::fromUtf8(e.what())));
      }
      QFile::remove(archive);
    }
    worker->Post([this, paperID, sheet] { SheetReadDone(paperID, sheet); });
  });
}

void TProjectLoad::SheetReadDone(qint32 APaperID, const std::shared_ptr<TLoadedSheet>& ASheet) {
  FSheetReading = false;
  if (FHost.IsSheetAttachHeld())
    FHeldSheets.emplace_back(APaperID, ASheet);
  else
    AttachSheetRead(APaperID, *ASheet);
  StartNextSheetRead();
}

void TProjectLoad::AttachHeldSheets() {
  while (!FHeldSheets.empty() && !FHost.IsSheetAttachHeld()) {
    const auto [paperID, sheet] = std::move(FHeldSheets.front());
    FHeldSheets.pop_front();
    AttachSheetRead(paperID, *sheet);
  }
  StartNextSheetRead();
}

void TProjectLoad::AttachSheetRead(qint32 APaperID, TLoadedSheet& ASheet) {
  const auto flight = FSheetFlights.find(APaperID);
  const bool fromHost = flight != FSheetFlights.end();
  if (FDeletedSheets.count(APaperID) > 0 || FBasePictureFile.isEmpty() ||
      !QFileInfo::exists(FBasePictureFile)) {
    SheetFlightEnded(APaperID);
    return;
  }
  FProjectInfo.CopyFrom(FCloud.PaperProjectInfo().get());
  const TSketraConfigList* list = FProjectInfo.PaperList();
  const TSketraConfigItem* record = nullptr;
  for (int i = 0; list != nullptr && i < list->Count() && record == nullptr; ++i) {
    if (list->GetItem(i)->PaperID() == APaperID) record = list->GetItem(i);
  }
  TSketraLayer* sheet = FDrawPanel.GetLayer(APaperID);
  // What the host tells of never changes the user's own sheet, loaded or not.
  const qint32 me = FCloud.UserSignInfo().MyOstrelID;
  const bool own = sheet != nullptr ? sheet->Config()->CreatorOstrelID() == me
                                    : record != nullptr && record->CreatorOstrelID() == me;
  if (record == nullptr || (fromHost && own)) {
    SheetFlightEnded(APaperID);
    return;
  }
  // Loading empties the sheet first: with no archive to load, its items and ink (perhaps work whose
  // first upload failed) are kept, and the user is told why the sheet did not change.
  QString kept;
  if (sheet != nullptr) {
    if (record->DownURL().trimmed().isEmpty())
      kept = QStringLiteral("云端还没有硫酸纸「%1」的文件，已保留当前内容。");
    else if (!ASheet.Found)
      kept = QStringLiteral("未能从云端下载硫酸纸「%1」的文件，已保留当前内容。");
  }
  const bool created = sheet == nullptr;
  if (created) {
    // On top of the stack, behind the user's back: the current sheet, its tool and its selection
    // stay as they are.
    sheet = FDrawPanel.Add2DLayer(PaperColorOf(record->Color()));
    sheet->SetVisible(false);
  }
  sheet->Config()->CopyFrom(record);
  if (kept.isEmpty() && ASheet.Found) {
    sheet->AttachLoad(ASheet.Load);
    sheet->NotifyUpdate();
  }
  if (created) FDrawPanel.RaiseSelectionFrame();
  sheet->SetVisible(true);
  FDrawPanel.RepaintView();
  if (created) FHost.SheetAddedOnTop();
  FHost.RefreshPaperList();
  FHost.UpdateControl();
  const QString name = sheet->Config()->PaperName();
  const bool hasContent = SheetHasContent(*sheet);
  SheetFlightEnded(APaperID);
  // An empty sheet loses nothing: it stays as quiet as a load of nothing.
  if (!kept.isEmpty() && hasContent) ShowMessageDlg(kept.arg(name), DT_Hint, FOwner);
}

void TProjectLoad::SheetFlightEnded(qint32 APaperID) {
  const auto flight = FSheetFlights.find(APaperID);
  if (flight == FSheetFlights.end()) return;
  const bool again = flight->second.Again;
  FSheetFlights.erase(flight);
  if (!again) return;
  if (FDrawPanel.GetLayer(APaperID) != nullptr)
    UpdatePaperLayer(APaperID);
  else
    AddPaperLayer(APaperID);
}

void TProjectLoad::UpdatePaperLayer(qint32 APaperID) {
  // Only other users' sheets change behind the editor's back; the user's own are edited here.
  TSketraLayer* sheet = FDrawPanel.GetLayer(APaperID);
  if (sheet == nullptr || sheet->Config()->CreatorOstrelID() == FCloud.UserSignInfo().MyOstrelID) return;
  // One download of a sheet at a time: a change while one runs is fetched once it is attached.
  const auto [flight, fresh] = FSheetFlights.try_emplace(APaperID);
  if (!fresh) {
    flight->second.Again = true;
    return;
  }
  FCloud.DownloadConfig(APaperID);
}

void TProjectLoad::AddPaperLayer(qint32 APaperID) {
  if (!FIsAllowWork || FDeletedSheets.count(APaperID) > 0 || FDrawPanel.GetLayer(APaperID) != nullptr) return;
  const auto [flight, fresh] = FSheetFlights.try_emplace(APaperID);
  if (!fresh) return;
  flight->second.Adding = true;
  FCloud.DownloadConfig(APaperID);
}

void TProjectLoad::ForgetPaperLayer(qint32 APaperID) {
  // Sheet ids are never given again: what still comes of this one is dropped when it arrives.
  FDeletedSheets.insert(APaperID);
  FSheetReads.erase(std::remove(FSheetReads.begin(), FSheetReads.end(), APaperID), FSheetReads.end());
  FHeldSheets.erase(std::remove_if(FHeldSheets.begin(), FHeldSheets.end(),
                                   [APaperID](const auto& AHeld) { return AHeld.first == APaperID; }),
                    FHeldSheets.end());
  if (const auto flight = FSheetFlights.find(APaperID); flight != FSheetFlights.end())
    flight->second.Again = false;
}
