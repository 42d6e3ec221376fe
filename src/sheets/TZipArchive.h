#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct zip;

// An owning handle on a libzip archive, opened either to write a new archive or to read one.
class TZipArchive {
 public:
  TZipArchive() = default;
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;
  TZipArchive(TZipArchive&& AOther) noexcept;
  TZipArchive& operator=(TZipArchive&& AOther) noexcept;

  // Creates the archive, replacing an existing file of that name when it is committed.
  bool OpenForWrite(const QString& AFileName);
  bool OpenForRead(const QString& AFileName);
  bool IsOpen() const { return FZip != nullptr; }
  QString LastError() const { return FLastError; }

  // Adds an entry compressed with deflate; the data is copied.
  bool AddEntry(const QString& AName, const QByteArray& AData);
  // Writes the archive out (write mode) or lets it go (read mode).
  bool Close();
  // Drops a write without writing anything.
  void Discard();

  struct TEntryInfo {
    QString Name;
    qint64 DeclaredSize = -1;  // -1 when unknown
    bool IsSymLink = false;
    bool IsDirectory = false;
  };
  qint64 EntryCount() const;
  std::optional<TEntryInfo> Entry(qint64 AIndex) const;
  // The entry's content, refusing more than AMaxSize bytes (an entry that inflates beyond its
  // declared size counts by what it really gives).
  std::optional<QByteArray> ReadEntry(qint64 AIndex, qint64 AMaxSize);

 private:
  zip* FZip = nullptr;
  QString FLastError;
};
