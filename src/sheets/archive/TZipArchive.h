#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct zip;
struct zip_source;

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
  // The system's error number behind the last failure to write, 0 when there was none or libzip did
  // not say (a full disk, a read-only folder: what the user is told).
  int LastErrno() const { return FLastErrno; }

  // Adds an entry compressed with deflate; the data is copied.
  bool AddEntry(const QString& AName, const QByteArray& AData);

  // The bytes of an entry made while the archive is written out (at Close), so that a large entry
  // never has to sit in memory whole. Whatever it reads from must live until Close or Discard.
  class TEntryProducer {
   public:
    virtual ~TEntryProducer() = default;
    // The exact number of bytes Read will give.
    virtual qint64 Size() const = 0;
    // Back to the first byte; called before each pass over the data.
    virtual void Rewind() = 0;
    // Up to AMaxLength next bytes into ABuffer; 0 at the end, -1 on failure.
    virtual qint64 Read(char* ABuffer, qint64 AMaxLength) = 0;
  };
  // Adds an entry compressed with deflate whose bytes come from AProducer; the archive owns it.
  bool AddEntry(const QString& AName, std::unique_ptr<TEntryProducer> AProducer);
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
  // Hands the entry's content to AConsumer in pieces as it is inflated, refusing more than AMaxSize
  // bytes. AConsumer returning false stops reading. True when the whole entry was handed over.
  bool ReadEntryChunks(qint64 AIndex, qint64 AMaxSize,
                       const std::function<bool(const char* AData, qint64 ASize)>& AConsumer);

 private:
  bool AddSource(const QString& AName, zip_source* ASource);

  zip* FZip = nullptr;
  QString FLastError;
  int FLastErrno = 0;
  // Writing: the file asked for, and the one written first and moved over it once complete.
  QString FWriteName;
  QString FPartName;
};
