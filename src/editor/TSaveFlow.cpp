// The save command, its busy window and worker, and the questions asked before the window closes.
#include "editor/TSaveFlow.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <vector>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TPaperLayerList.h"
#include "cloud/TRspCommonError.h"
#include "cloud/TRspDownPaperProject.h"
#include "cloud/TSketraCloud.h"
#include "editor/TFrmSaveDlg.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/WriteFailureText.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSheetSnapshot.h"
#include "sheets/TSketraLayer.h"

TSaveFlow::TSaveFlow(T2DDrawPanel& ADrawPanel, TSketraCloud& ACloud, const TRspDownPaperProject& AProjectInfo,
                     QWidget& AOwner, TSaveFlowHost& AHost)
    : FDrawPanel(ADrawPanel), FCloud(ACloud), FProjectInfo(AProjectInfo), FOwner(AOwner), FHost(AHost) {}

bool TSaveFlow::SaveAll() {
  if (FIsSaving) return false;
  FHost.SetTipInfo(QStringLiteral("正在保存..."));
  const bool saved = ExecuteSaveDlg(&FDrawPanel);
  FHost.UpdateControl();
  // Saved sheets now show their upload time; created ones their cloud state.
  FHost.RefreshPaperList();
  FHost.SetTipInfo(QString());
  // A sheet first created on the service by this save is stored in the order under its new id.
  FHost.SavePaperListSort();
  FHost.SavePaperListVisible();
  // What the host asked while the worker ran, in the order it came.
  FHost.ReplayHeldMessages();
  if (FCloseAfterSave) {
    FCloseAfterSave = false;
    FHost.QueueClose();
  }
  return saved;
}

bool TSaveFlow::AnySheetModified() const {
  const TPaperLayerList& list = FDrawPanel.PaperLayerList();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->Modified()) return true;
  return false;
}

bool TSaveFlow::ExecuteSaveDlg(T2DDrawPanel* APanel) {
  // Taken before the worker starts: the list cannot change while the busy window is up. Everything
  // that touches the sheets, their items, the sound devices or the view happens here, on this thread;
  // the worker only writes the copies and talks to the cloud.
  std::vector<TSketraLayer*> sheets;
  std::vector<TSheetSave> saves;
  const QString folder = APanel->ProjectPath();
  const TPaperLayerList& list = APanel->PaperLayerList();
  for (int i = 0; i < list.Count(); ++i) {
    TSketraLayer* sheet = list[i];
    if (!sheet->Modified()) continue;
    sheets.push_back(sheet);
    TSheetSave save;
    save.Sheet = sheet;
    save.Content = sheet->PrepareSave(folder);
    save.Config = std::make_shared<TSketraConfigItem>();
    save.Config->CopyFrom(sheet->Config());
    saves.push_back(std::move(save));
  }

  FIsSaving = true;
  int failed = -1;
  std::vector<int> gone;
  {
    const qint32 project = APanel->ProjectID();
    TFrmSaveDlg dialog(&FOwner, static_cast<int>(saves.size()), [this, project, folder, &saves](int AIndex) {
      TSheetSave& save = saves[static_cast<size_t>(AIndex)];
      FCloud.ClearLastError();
      if (SavePaperLayer(project, folder, save)) return TFrmSaveDlg::TSaveResult::Saved;
      // Someone else deleted the sheet on the cloud: no later save can succeed, and stopping here
      // would hold back the user's other sheets.
      if (save.Config->PaperID() != 0 && FCloud.LastError()->ErrorID() == TSketraCloud::kSheetNotFound)
        return TFrmSaveDlg::TSaveResult::Skipped;
      return TFrmSaveDlg::TSaveResult::Failed;
    });
    dialog.exec();
    failed = dialog.FailedIndex();
    gone = dialog.SkippedIndexes();
  }
  FIsSaving = false;
  // What the worker did, applied to the sheets here.
  for (TSheetSave& save : saves) {
    TSketraConfigItem* config = save.Sheet->Config();
    if (save.Created) {
      config->CopyFrom(save.Config.get());
      config->SetIsNew(true);
    }
    if (!save.Uploaded) continue;
    save.Sheet->SaveUploaded();
    // The sheet is on the cloud from now on: the list shows it saved, and a later rename goes to the
    // cloud instead of staying local until the project is loaded again.
    if (config->UploadTime() == 0)
      config->SetUploadTime(static_cast<qint32>(QDateTime::currentSecsSinceEpoch()));
  }
  // A saved sheet's draft is of no more use; a failed one keeps its draft.
  for (TSketraLayer* sheet : sheets)
    if (!sheet->Modified()) FHost.DropDraft(sheet);
  if (failed < 0 && gone.empty()) return true;

  QStringList messages;
  // The archive written for the upload stays, so the work is not lost with the failure.
  auto keptArchive = [](TSketraLayer* ASheet) {
    const QString archive = ASheet->ArchiveFileName();
    if (ASheet->Config()->PaperID() == 0 || !QFileInfo(archive).isFile()) return QString();
    qWarning().noquote() << "saving sheet" << ASheet->Config()->PaperID() << "failed; its archive is kept at"
                         << archive;
    return QStringLiteral("\n本地文件已保留：") + QDir::toNativeSeparators(archive);
  };
  for (int index : gone) {
    TSketraLayer* sheet = sheets[static_cast<size_t>(index)];
    qWarning().noquote() << "sheet" << sheet->Config()->PaperID() << "is no longer on the cloud";
    messages
        << QStringLiteral("保存硫酸纸失败,硫酸纸「%1」已在云端被删除").arg(sheet->Config()->PaperName()) +
               keptArchive(sheet);
  }
  if (failed >= 0) {
    TSketraLayer* sheet = sheets[static_cast<size_t>(failed)];
    const TSheetSave& save = saves[static_cast<size_t>(failed)];
    if (save.WriteFailed && !save.WriteRefusal.isEmpty()) {
      // The sheet holds what its archive could not carry back; nothing was written or sent.
      qWarning().noquote() << "saving sheet" << sheet->Config()->PaperID() << "("
                           << sheet->Config()->PaperName() << ") failed:" << save.WriteRefusal;
      messages << QStringLiteral("保存硫酸纸失败,") + save.WriteRefusal;
    } else if (save.WriteFailed) {
      // The data folder refused the archive: the one there is older and holds none of this work, and
      // the cloud has nothing to say about it.
      qWarning().noquote() << "saving sheet" << sheet->Config()->PaperID() << "("
                           << sheet->Config()->PaperName() << ") failed: its archive cannot be written in"
                           << folder;
      messages << QStringLiteral("保存硫酸纸失败,错误：") + WriteFailureText(save.WriteErrno, folder);
    } else {
      const QString kept = keptArchive(sheet);
      if (kept.isEmpty())
        qWarning().noquote() << "saving sheet" << sheet->Config()->PaperID() << "("
                             << sheet->Config()->PaperName() << ") failed";
      messages << QStringLiteral("保存硫酸纸失败,") + FCloud.LastError()->GetShowErrorMsg() + kept;
    }
  }
  ShowMessageDlg(messages.join(QLatin1Char('\n')), DT_Error, &FOwner);
  return false;
}

bool TSaveFlow::SavePaperLayer(qint32 AProjectID, const QString& AFolder, TSheetSave& ASave) {
  TSketraConfigItem* config = ASave.Config.get();
  if (config->PaperID() == 0) {
    TSketraConfigItem created;
    created.CopyFrom(config);
    if (!FCloud.CreateNewPaperLayer(AProjectID, config->PaperName(), created.Color(), &created)) return false;
    config->CopyFrom(&created);
    config->SetIsNew(true);
    ASave.Created = true;
  }
  const QString archive = TSketraLayer::ArchiveFileName(AFolder, config->PaperID());
  if (!ASave.Content->WriteArchive(archive, &ASave.WriteErrno, &ASave.WriteRefusal)) {
    ASave.WriteFailed = true;
    return false;
  }
  ASave.Uploaded = FCloud.UploadPaperConfig(AProjectID, config->PaperID(), archive, config->IsNew());
  return ASave.Uploaded;
}

void TSaveFlow::BtnCopyToCloudClick() {
  if (FHost.IsSaveEnabled()) {
    const TDialogResult answer =
        ShowMessageDlg(QStringLiteral("您有硫酸纸未保存，是否先保存？"), DT_Ask_YESNO, &FOwner);
    if (answer == DR_Yes)
      SaveAll();
    else if (answer != DR_No)
      return;
  }
  FHost.PostToHost(5070, static_cast<quint64>(static_cast<qint64>(FProjectInfo.GroupID())),
                   FProjectInfo.ProjectID());
}

bool TSaveFlow::FormCloseQuery(bool& AIsNotifyClose, bool AIsFoceClose) {
  if (FIsSaving) {
    // Closed once the save is over when the host or a project deletion asked; a user asks again.
    if (AIsNotifyClose || AIsFoceClose) FCloseAfterSave = true;
    return false;
  }
  if (AIsFoceClose) return true;
  FHost.RestoreMinimized();
  if (AIsNotifyClose) {
    AskSaveOnNotifyClose();
    // The host's close does not wait for the user, but it never takes work that no draft keeps
    // without a word.
    if (FHost.DraftsKeepUnsavedWork()) return true;
    AIsNotifyClose = false;
    return false;
  }
  return ConfirmExit();
}

bool TSaveFlow::ConfirmExit() {
  if (!AnySheetModified()) return true;
  switch (ShowMessageDlg(QStringLiteral("您有硫酸纸未保存，继续退出将会丢失未保存的操作。确定要退出吗？"),
                         DT_Ask_SaveDiscardCancel, &FOwner, true, QStringLiteral("Sketra"))) {
    case DR_Yes:
      // "保存并退出": the window goes only once every change is on the cloud; a failed save has said
      // why, and the window stays with the work in it.
      return SaveAll() && !AnySheetModified();
    case DR_No:
      // "不保存": the user chose to lose the changes, and their drafts go with them.
      FHost.DiscardDrafts();
      return true;
    default:
      return false;
  }
}

void TSaveFlow::AskSaveOnNotifyClose() {
  if (!AnySheetModified()) return;
  if (ShowMessageDlg(QStringLiteral("您有硫酸纸未保存，是否需要保存？"), DT_Ask_YESNO, &FOwner, true,
                     QStringLiteral("Sketra")) == DR_Yes)
    SaveAll();
}
