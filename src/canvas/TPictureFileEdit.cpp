#include "canvas/TPictureFileEdit.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <QUrl>
#include <exception>

#include "canvas/T2DDrawPanel.h"
#include "drawing/T2DPictureItem.h"
#include "sheets/TSketraLayer.h"

namespace {

// A program saves in steps (write, rename): wait until the file has been quiet this long.
constexpr int kSettleMs = 300;

}  // namespace

TPictureFileEdit::TPictureFileEdit(T2DDrawPanel& APanel) : FPanel(APanel) {
  FSettleTimer.setSingleShot(true);
  FSettleTimer.setInterval(kSettleMs);
  connect(&FSettleTimer, &QTimer::timeout, this, [this] { Settle(); });
  connect(&FWatcher, &QFileSystemWatcher::fileChanged, this,
          [this](const QString& APath) { Changed(APath); });
  connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this,
          [this](const QString& AFolder) { FolderChanged(AFolder); });
}

bool TPictureFileEdit::CanEdit(const TSketraLayer& ASheet, const T2DPictureItem& AItem) const {
  return !FRefused && ASheet.CanEdit() && QFileInfo(AItem.FileName()).isFile();
}

bool TPictureFileEdit::Edit(TSketraLayer& ASheet, T2DPictureItem& AItem) {
  if (!CanEdit(ASheet, AItem)) return false;
  const QString folder = QDir(FPanel.ProjectPath()).filePath(QStringLiteral("Edits"));
  const QString suffix = QFileInfo(AItem.FileName()).suffix();
  QString copy;
  if (QDir().mkpath(folder)) {
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("picture-XXXXXX.") +
                                              (suffix.isEmpty() ? QStringLiteral("png") : suffix)));
    file.setAutoRemove(false);
    if (file.open()) {
      copy = file.fileName();
      file.close();
      QFile::remove(copy);
      if (!QFile::copy(AItem.FileName(), copy)) copy.clear();
    }
  }
  if (copy.isEmpty()) {
    if (FPanel.OnShowMessage) FPanel.OnShowMessage(QStringLiteral("无法复制图片以供编辑：%1").arg(folder));
    return false;
  }
  // Watched before it opens, so that a program that saves at once is not missed.
  FWatches[copy] = {&ASheet, &AItem};
  FWatcher.addPath(copy);
  if (!FWatcher.directories().contains(folder)) FWatcher.addPath(folder);
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(copy))) {
    FWatcher.removePath(copy);
    FWatches.erase(copy);
    QFile::remove(copy);
    FRefused = true;
    if (FPanel.OnShowMessage)
      FPanel.OnShowMessage(QStringLiteral("无法打开图片：系统没有可以编辑图片的默认程序"));
    return false;
  }
  return true;
}

QStringList TPictureFileEdit::WatchedFiles() const {
  QStringList files;
  for (const auto& [path, watch] : FWatches) files << path;
  return files;
}

void TPictureFileEdit::Changed(const QString& APath) {
  if (FWatches.count(APath) == 0) return;
  FPending.insert(APath);
  FSettleTimer.start();
}

void TPictureFileEdit::FolderChanged(const QString& AFolder) {
  // A program that saves by renaming a new file over the copy ends the copy's watch: take it up again.
  for (const auto& [path, watch] : FWatches) {
    if (QFileInfo(path).absolutePath() != QFileInfo(AFolder).absoluteFilePath()) continue;
    if (!FWatcher.files().contains(path) && QFileInfo(path).isFile()) {
      FWatcher.addPath(path);
      Changed(path);
    }
  }
}

void TPictureFileEdit::Settle() {
  const QSet<QString> pending = std::exchange(FPending, {});
  for (const QString& path : pending) {
    const auto found = FWatches.find(path);
    if (found == FWatches.end()) continue;
    const TWatch watch = found->second;
    // The item or its sheet may have gone (deleted, undone, the sheet removed) since the edit began.
    if (FPanel.PaperLayerList().IndexOf(watch.Sheet) < 0 ||
        watch.Sheet->DrawObjectList().IndexOf(watch.Item) < 0 || !watch.Sheet->CanEdit()) {
      FWatcher.removePath(path);
      FWatches.erase(found);
      continue;
    }
    if (!QFileInfo(path).isFile()) continue;  // between a program's delete and its rename
    if (!FWatcher.files().contains(path)) FWatcher.addPath(path);
    // A half-written picture does not decode: the item keeps what it shows (and the file it names)
    // until the program's next save.
    if (QImage(path).isNull()) continue;
    try {
      watch.Item->SetFileName(path);
    } catch (const std::exception&) {
      continue;
    }
    FPanel.UpdateSelectionFrame();
    FPanel.DoObjectChange(watch.Item);
    FPanel.RepaintView();
  }
}
