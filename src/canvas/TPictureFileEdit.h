#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <map>

class T2DDrawPanel;
class T2DPictureItem;
class TSketraLayer;

// Edits a picture of a sheet in the desktop's default image program. The picture is copied to a file
// of its own first (the file it shows may be shared with other items and with the sheet as it was
// downloaded), the copy is opened through the desktop's URL handler, and the item shows the copy again
// each time the program saves it, which marks the sheet modified. The item keeps its place and size.
class TPictureFileEdit : public QObject {
 public:
  explicit TPictureFileEdit(T2DDrawPanel& APanel);
  TPictureFileEdit(const TPictureFileEdit&) = delete;
  TPictureFileEdit& operator=(const TPictureFileEdit&) = delete;

  // Whether the picture can be edited so: the user may change the sheet, the picture has a file, and
  // the desktop has not refused to open a picture before.
  bool CanEdit(const TSketraLayer& ASheet, const T2DPictureItem& AItem) const;
  // Opens the picture's copy. When the desktop cannot open it the user is told, the copy goes, and the
  // entry is not offered again; false then.
  bool Edit(TSketraLayer& ASheet, T2DPictureItem& AItem);
  // The copies being watched (for tests and the README's account).
  QStringList WatchedFiles() const;

 private:
  struct TWatch {
    TSketraLayer* Sheet;
    T2DPictureItem* Item;
  };
  void Changed(const QString& APath);
  void FolderChanged(const QString& AFolder);
  void Settle();

  T2DDrawPanel& FPanel;
  QFileSystemWatcher FWatcher;
  // Copy's path -> the item it belongs to. Pointers are compared with the live items before use.
  std::map<QString, TWatch> FWatches;
  // Copies written since the last settle: programs write in steps, so the item reads once they rest.
  QSet<QString> FPending;
  QTimer FSettleTimer;
  bool FRefused = false;
};
