#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <optional>

// Files of the user's data folders are opened as what they should be: plain files. Anything else put
// in their place between two runs (a symbolic link, a FIFO, a device, a folder) is refused instead
// of being followed, waited on or written through.
namespace sketra {

// Opens AFileName for reading when it is a regular file whose last name is no symbolic link. Never
// blocks: a FIFO or a device is refused without waiting for a writer. The descriptor (close-on-exec,
// blocking again) or -1 with the reason in AWhy (the missing file too: errno ENOENT).
int OpenRegularFileForRead(const QString& AFileName, QString* AWhy = nullptr);

// The whole of a regular file (as OpenRegularFileForRead takes it), at most AMaxSize bytes; nothing,
// with the reason in AWhy, when it is missing, no regular file, larger or unreadable. AMissing, when
// given, tells a file that is not there from one that cannot be read.
std::optional<QByteArray> ReadRegularFile(const QString& AFileName, qint64 AMaxSize, QString* AWhy = nullptr,
                                          bool* AMissing = nullptr);

// Writes AData as the whole of AFileName: into a new file beside it, flushed to the disk, then renamed
// over it. Whatever held the name before (a link included) is replaced, never written through; a
// reader sees the old file or the new one. A folder in its place is left alone and the write fails.
// AMode is the new file's mode, whatever the umask: by default the user's alone, as everything in the
// data folders is.
bool WriteFileReplacing(const QString& AFileName, const QByteArray& AData, QString* AWhy = nullptr,
                        mode_t AMode = 0600);

}  // namespace sketra
