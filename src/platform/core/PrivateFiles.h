#pragma once

#include <QFileDevice>
#include <QString>

// The user's data (unsaved work, drafts, settings, downloaded sheets) is for the user alone: folders
// 0700, files 0600, set explicitly so that no umask widens them.
namespace sketra::privatefiles {

inline constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes AFolder and its missing parents with mode 0700. Folders that already exist at AOwnedRoot or
// below it (the program's own) are narrowed to 0700 when they are ours and others may enter them;
// folders above AOwnedRoot (the user's home, $APPDATA) are left as they are. An empty AOwnedRoot
// means AFolder alone. False when AFolder is not a folder afterwards.
bool MakePrivatePath(const QString& AFolder, const QString& AOwnedRoot = QString());

// Gives an open file, or a QSaveFile's file before its commit, mode 0600.
bool MakePrivate(QFileDevice& AFile);

}  // namespace sketra::privatefiles
