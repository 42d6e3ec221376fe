#ifndef SKETRA_HOST_PROGRAMPATHS_H_
#define SKETRA_HOST_PROGRAMPATHS_H_

#include <QString>

// Folders of the installed program. Separators are always "/" and every folder ends with "/".

// Folder holding the running executable, e.g. "/opt/sketra/bin/".
QString BinPath();

// Parent of BinPath(), e.g. "/opt/sketra/"; the skin and other read-only data live below it.
QString RootPath();

// Folder of the executable `exe`. A relative path is taken against the current directory; "." and ".."
// components and doubled separators are resolved. "/a/b/prog" -> "/a/b/".
QString BinPathOf(const QString& exe);

// Parent of BinPathOf(exe). "/a/b/prog" -> "/a/". The root folder is its own parent.
QString RootPathOf(const QString& exe);

#endif  // SKETRA_HOST_PROGRAMPATHS_H_
