// Drafts of modified sheets: written a moment after the user's last change, offered back after the
// next load, removed when the sheet is saved or deleted.
#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUuid>
#include <utility>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TPaperLayerList.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/WriteFailureText.h"
#include "host/SketraUtils.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSheetDraft.h"
#include "sheets/TSheetDraftWriter.h"
#include "sheets/TSketraLayer.h"

namespace {

// A draft is written at the latest this long after the first change it holds, even while the user
// keeps drawing without a pause.
constexpr qint64 kMaxDraftDelayMs = 10000;

qint64 SteadyMs() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

}  // namespace

QString TOstrelPaperEditor::DraftFolder() const {
  return sketra::drafts::DraftFolder(FDrawPanel->ProjectPath());
}

TSheetDraftHeader TOstrelPaperEditor::DraftHeaderOf(TSketraLayer* ASheet) {
  const TSketraConfigItem& config = *ASheet->Config();
  TSheetDraftHeader header;
  header.OstrelID = FDrawPanel->MyOstrelID();
  header.ProjectID = FDrawPanel->ProjectID();
  header.PaperID = config.PaperID();
  if (header.PaperID == 0) {
    QString& local = FDraftLocalIDs[ASheet];
    if (local.isEmpty()) local = QUuid::createUuid().toString(QUuid::Id128);
    header.LocalID = local;
  }
  header.UpdateTime = config.UpdateTime();
  header.UploadTime = config.UploadTime();
  header.PaperName = config.PaperName();
  header.Color = config.Color();
  header.SavedAt = QDateTime::currentMSecsSinceEpoch();
  return header;
}

QString TOstrelPaperEditor::DraftFileOf(TSketraLayer* ASheet) {
  return DraftFolder() + DraftHeaderOf(ASheet).FileName();
}

void TOstrelPaperEditor::DraftSheetChanged(TSketraLayer* ASheet) {
  // Only the user's own sheets become modified; nothing is drafted before the project has loaded.
  if (ASheet == nullptr || !FIsAllowWork || !FDrawPanel->Inited() || !ASheet->Modified()) return;
  if (FDraftsDiscarded) return;
  if (FDraftDirty.empty()) FDraftFirstChange = SteadyMs();
  FDraftDirty.insert(ASheet);
  // Each change restarts the wait, but a user who never pauses still gets a draft now and then.
  if (!FTmrDraft.isActive() || SteadyMs() - FDraftFirstChange < kMaxDraftDelayMs) FTmrDraft.start();
}

void TOstrelPaperEditor::WriteDrafts(bool AWait) {
  if (FDraftWriter == nullptr || !FDrawPanel) return;
  // The save worker reads the sheets meanwhile (and names their pictures): drafted after it.
  if (FIsSaving) {
    FTmrDraft.start();
    return;
  }
  const TPaperLayerList& list = FDrawPanel->PaperLayerList();
  for (int i = 0; i < list.Count(); ++i) {
    TSketraLayer* sheet = list[i];
    if (FDraftDirty.count(sheet) == 0 || !sheet->Modified()) continue;
    const TSheetDraftHeader header = DraftHeaderOf(sheet);
    const QString file = DraftFolder() + header.FileName();
    QElapsedTimer taken;
    taken.start();
    auto snapshot = TSheetDraftSnapshot::Take(*sheet, header);
    qDebug().noquote() << "draft of sheet" << header.PaperID << header.PaperName << "taken in"
                       << taken.nsecsElapsed() / 1000 << "us";
    // A sheet first uploaded since its last draft is drafted under its cloud id from now on.
    auto known = FDraftFiles.find(sheet);
    if (known != FDraftFiles.end() && known->second != file) FDraftWriter->Remove(known->second);
    FDraftFiles[sheet] = file;
    FDraftWriter->Write(file, std::move(snapshot));
  }
  FDraftDirty.clear();
  if (AWait) FDraftWriter->Flush();
}

void TOstrelPaperEditor::DropDraft(TSketraLayer* ASheet) {
  if (ASheet == nullptr || FDraftWriter == nullptr) return;
  FDraftDirty.erase(ASheet);
  auto known = FDraftFiles.find(ASheet);
  if (known != FDraftFiles.end()) {
    FDraftWriter->Remove(known->second);
    FDraftFiles.erase(known);
  }
  // A draft left by an earlier run for this sheet goes too.
  if (ASheet->Config()->PaperID() != 0 || FDraftLocalIDs.count(ASheet) != 0)
    FDraftWriter->Remove(DraftFileOf(ASheet));
  FDraftLocalIDs.erase(ASheet);
}

void TOstrelPaperEditor::DraftWritten(const QString& AFileName, bool AOk, int AErrno) {
  if (AOk) {
    // Told again when the drafts fail anew.
    FDraftFailureTold = false;
    FDraftFailureToTell.clear();
    return;
  }
  if (FDraftFailureTold || FDraftsDiscarded) return;
  FDraftFailureTold = true;
  FDraftFailureToTell = WriteFailureText(AErrno, QFileInfo(AFileName).absolutePath());
  TellDraftFailure();
}

void TOstrelPaperEditor::TellDraftFailure() {
  if (FDraftFailureToTell.isEmpty()) return;
  // Not over another box, a save or a stroke under way: a little later.
  if (QApplication::activeModalWidget() != nullptr || FIsSaving || FHolds.IsHeld() ||
      QGuiApplication::mouseButtons() != Qt::NoButton || !isVisible()) {
    QTimer::singleShot(500, this, [this] { TellDraftFailure(); });
    return;
  }
  const QString reason = std::exchange(FDraftFailureToTell, QString());
  qWarning().noquote() << "the user is told that drafts cannot be written:" << reason;
  ShowMessageDlg(
      QStringLiteral("硫酸纸草稿写入失败,错误：%1\n未保存的修改现在只在编辑器中，请先解决此问题并保存，"
                     "否则关闭编辑器后将会丢失。")
          .arg(reason),
      DT_Warning, this);
}

bool TOstrelPaperEditor::DraftsKeepUnsavedWork() {
  if (FDraftWriter == nullptr || FDraftsDiscarded || !AnySheetModified()) return true;
  // Every modified sheet gets its draft now, one never drafted too.
  FTmrDraft.stop();
  const TPaperLayerList& list = FDrawPanel->PaperLayerList();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->Modified() && FDraftFiles.count(list[i]) == 0) FDraftDirty.insert(list[i]);
  WriteDrafts(true);
  QString reason;
  for (int i = 0; i < list.Count(); ++i) {
    TSketraLayer* sheet = list[i];
    const auto file = FDraftFiles.find(sheet);
    int error = 0;
    if (!sheet->Modified() || file == FDraftFiles.end() || !FDraftWriter->WriteFailed(file->second, &error))
      continue;
    qWarning().noquote() << "closing: the draft of sheet" << sheet->Config()->PaperID()
                         << sheet->Config()->PaperName() << "cannot be written";
    if (reason.isEmpty()) reason = WriteFailureText(error, QFileInfo(file->second).absolutePath());
  }
  if (reason.isEmpty()) return true;
  // Told here: the writer's report of the same failure adds nothing.
  FDraftFailureTold = true;
  FDraftFailureToTell.clear();
  if (ShowMessageDlg(QStringLiteral("硫酸纸草稿写入失败,错误：%1\n"
                                    "您有硫酸纸未保存，继续退出将会丢失未保存的操作。确定要退出吗？")
                         .arg(reason),
                     DT_Ask_YESNO, this, true, QStringLiteral("Sketra")) != DR_Yes)
    return false;
  FDraftsDiscarded = true;
  return true;
}

void TOstrelPaperEditor::FlushDrafts() {
  if (FDraftWriter != nullptr) FDraftWriter->Flush();
}

void TOstrelPaperEditor::OfferDrafts() {
  if (!FIsAllowWork || FDraftWriter == nullptr) return;
  const qint32 me = FDrawPanel->MyOstrelID();
  if (me == 0) return;
  // Nothing may be writing the files that are read here, nor remove a sheet (and its draft) while
  // the questions are open.
  const TSheetHold hold(FHolds);
  FDraftWriter->Flush();
  std::vector<sketra::drafts::TDraftFile> drafts =
      sketra::drafts::ListDrafts(DraftFolder(), me, FDrawPanel->ProjectID());
  QStringList lines;
  std::vector<sketra::drafts::TDraftFile> offered;
  for (auto& draft : drafts) {
    const TSheetDraftHeader& header = draft.Header;
    QString note;
    if (header.PaperID != 0) {
      TSketraLayer* sheet = FDrawPanel->GetLayer(header.PaperID);
      if (sheet == nullptr) {
        note = QStringLiteral("（云端已删除，将恢复为新硫酸纸）");
      } else {
        QString why;
        if (!sketra::drafts::DraftFits(header, *sheet, me, &why)) {
          qWarning().noquote() << "draft" << draft.FileName << "not offered:" << why;
          continue;
        }
        if (sheet->Config()->UpdateTime() > header.UpdateTime) note = QStringLiteral("（云端副本较新）");
      }
    }
    lines << QStringLiteral("「%1」 %2%3")
                 .arg(header.PaperName,
                      // Shown as every other time in the window is (the sheet list, the project line).
                      TimeStampToStr(static_cast<qint32>(header.SavedAt / 1000)), note);
    offered.push_back(std::move(draft));
  }
  if (offered.empty()) return;

  const TDialogResult restore =
      ShowMessageDlg(QStringLiteral("发现未保存的硫酸纸草稿，是否恢复？\n\n") + lines.join(QLatin1Char('\n')),
                     DT_Ask_YESNO, this, false, QStringLiteral("Sketra"));
  if (restore != DR_Yes) {
    if (ShowMessageDlg(QStringLiteral("是否删除这些草稿？\n选择“否”将保留草稿，直到保存这些硫酸纸或删除草稿，"
                                      "下次打开项目时会再次询问。"),
                       DT_Ask_YESNO, this, false, QStringLiteral("Sketra")) == DR_Yes) {
      for (const auto& draft : offered) FDraftWriter->Remove(draft.FileName);
      FDraftWriter->Flush();
    }
    return;
  }

  QStringList failed;
  for (const auto& draft : offered) {
    const TSheetDraftHeader& header = draft.Header;
    TSketraLayer* sheet = header.PaperID != 0 ? FDrawPanel->GetLayer(header.PaperID) : nullptr;
    if (sheet != nullptr) {
      QString why;
      if (!sketra::drafts::LoadDraft(*sheet, draft.FileName, FDrawPanel->ProjectPath(), me, &why)) {
        qWarning().noquote() << "draft" << draft.FileName << "not restored:" << why;
        failed << header.PaperName;
        continue;
      }
    } else {
      // A sheet that never reached the cloud, or that is gone from it, comes back as a new one.
      sheet = FSheetList->CreateNewSketra(PaperColorOf(header.Color));
      if (!header.PaperName.isEmpty() && FSheetList->IsPaperNameUnique(header.PaperName, -1))
        sheet->Config()->SetPaperName(header.PaperName);
      sheet->LoadArchive(draft.FileName, FDrawPanel->ProjectPath());
      if (header.PaperID == 0) FDraftLocalIDs[sheet] = header.LocalID;
    }
    for (const QString& line : sheet->LoadReport())
      qWarning().noquote() << "draft" << draft.FileName << ":" << line;
    sheet->SetModified(true);
    // The draft stays until the sheet is saved; the next draft of the sheet replaces it.
    FDraftFiles[sheet] = draft.FileName;
    FDraftDirty.erase(sheet);
  }
  FDrawPanel->RepaintView();
  FSheetList->RefreshPaperList();
  UpdateControl();
  if (!failed.isEmpty())
    ShowMessageDlg(QStringLiteral("以下硫酸纸的草稿无法恢复：%1").arg(failed.join(QStringLiteral("、"))),
                   DT_Error, this);
}
