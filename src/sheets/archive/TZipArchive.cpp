#include "sheets/archive/TZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QFileInfo>

#include "platform/core/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

TZipArchive::~TZipArchive() {
  Discard();
}

TZipArchive::TZipArchive(TZipArchive&& AOther) noexcept
    : FZip(std::exchange(AOther.FZip, nullptr)),
      FLastError(std::move(AOther.FLastError)),
      FWriteName(std::move(AOther.FWriteName)),
      FPartName(std::exchange(AOther.FPartName, QString())) {}

TZipArchive& TZipArchive::operator=(TZipArchive&& AOther) noexcept {
  if (this != &AOther) {
    Discard();
    FZip = std::exchange(AOther.FZip, nullptr);
    FLastError = std::move(AOther.FLastError);
    FWriteName = std::move(AOther.FWriteName);
    FPartName = std::exchange(AOther.FPartName, QString());
  }
  return *this;
}

namespace {
QString ErrorText(int ACode) {
  zip_error_t error;
  zip_error_init_with_code(&error, ACode);
  QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}
}  // namespace

namespace {
// A write cut short (the program killed) leaves the part file and the zip library's own temporary
// ("<part>.XXXXXX") behind. No reader ever opens them; the next write of the same archive clears
// them so that they cannot pile up.
void RemoveStaleTemporaries(const QString& APartName) {
  const QFileInfo part(APartName);
  const QString prefix = part.fileName() + QLatin1Char('.');
  QDir folder = part.dir();
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (name.size() == prefix.size() + 6 && name.startsWith(prefix)) folder.remove(name);
  }
}
}  // namespace

bool TZipArchive::OpenForWrite(const QString& AFileName) {
  Discard();
  FLastErrno = 0;
  // Written beside the target and moved over it only once complete and on disk, so a failed or cut
  // write never costs the previous archive.
  FWriteName = AFileName;
  FPartName = AFileName + QStringLiteral(".part");
  RemoveStaleTemporaries(FPartName);
  int code = 0;
  errno = 0;
  FZip = zip_open(FPartName.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (FZip == nullptr) {
    FLastError = ErrorText(code);
    // libzip keeps only its own code here; the system's is what its failing call left.
    if (code == ZIP_ER_OPEN || code == ZIP_ER_TMPOPEN || code == ZIP_ER_WRITE) FLastErrno = errno;
  }
  return FZip != nullptr;
}

bool TZipArchive::OpenForRead(const QString& AFileName) {
  Discard();
  // Only a plain file is read: a link or a FIFO put in an archive's place is neither followed nor
  // waited on.
  const int fd = sketra::OpenRegularFileForRead(AFileName, &FLastError);
  if (fd < 0) return false;
  int code = 0;
  // Takes the descriptor when it succeeds, and leaves it to us when it fails.
  FZip = zip_fdopen(fd, 0, &code);
  if (FZip == nullptr) {
    ::close(fd);
    FLastError = ErrorText(code);
  }
  return FZip != nullptr;
}

bool TZipArchive::AddSource(const QString& AName, zip_source_t* ASource) {
  const zip_int64_t index = zip_file_add(FZip, AName.toUtf8().constData(), ASource, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(ASource);
    FLastError = QString::fromUtf8(zip_strerror(FZip));
    return false;
  }
  zip_set_file_compression(FZip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  return true;
}

bool TZipArchive::AddEntry(const QString& AName, const QByteArray& AData) {
  if (FZip == nullptr) return false;
  // libzip keeps the buffer until the archive is closed and frees it itself. It takes no buffer of
  // length 0 (and would never free one), so an empty entry gets none.
  void* copy = nullptr;
  if (!AData.isEmpty()) {
    copy = std::malloc(static_cast<size_t>(AData.size()));
    if (copy == nullptr) return false;
    std::memcpy(copy, AData.constData(), static_cast<size_t>(AData.size()));
  }
  zip_source_t* source = zip_source_buffer(FZip, copy, static_cast<zip_uint64_t>(AData.size()), 1);
  if (source == nullptr) {
    std::free(copy);
    FLastError = QString::fromUtf8(zip_strerror(FZip));
    return false;
  }
  return AddSource(AName, source);
}

namespace {

// A libzip source that pulls an entry's bytes from a producer. It tells libzip what an in-memory
// buffer would (size, time, stored uncompressed), so that the archive comes out the same.
struct TProducerSource {
  std::unique_ptr<TZipArchive::TEntryProducer> Producer;
  time_t MTime = 0;
  zip_error_t Error;
};

zip_int64_t ProducerCallback(void* AState, void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
  auto* state = static_cast<TProducerSource*>(AState);
  switch (ACommand) {
    case ZIP_SOURCE_OPEN:
      state->Producer->Rewind();
      return 0;
    case ZIP_SOURCE_READ: {
      // Nothing may be thrown through libzip.
      qint64 n = -1;
      try {
        n = state->Producer->Read(static_cast<char*>(AData),
                                  static_cast<qint64>(std::min<zip_uint64_t>(ALength, INT64_MAX)));
      } catch (const std::bad_alloc&) {
        zip_error_set(&state->Error, ZIP_ER_MEMORY, 0);
        return -1;
      } catch (...) {
        n = -1;
      }
      if (n < 0) {
        zip_error_set(&state->Error, ZIP_ER_READ, 0);
        return -1;
      }
      return n;
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, AData, ALength, &state->Error);
      if (st == nullptr) return -1;
      zip_stat_init(st);
      st->mtime = state->MTime;
      st->size = static_cast<zip_uint64_t>(state->Producer->Size());
      st->comp_size = st->size;
      st->comp_method = ZIP_CM_STORE;
      st->encryption_method = ZIP_EM_NONE;
      st->valid = ZIP_STAT_MTIME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                  ZIP_STAT_ENCRYPTION_METHOD;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&state->Error, AData, ALength);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&state->Error);
      delete state;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&state->Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

bool TZipArchive::AddEntry(const QString& AName, std::unique_ptr<TEntryProducer> AProducer) {
  if (FZip == nullptr || AProducer == nullptr) return false;
  auto* state = new TProducerSource{std::move(AProducer), std::time(nullptr), {}};
  zip_error_init(&state->Error);
  zip_source_t* source = zip_source_function(FZip, ProducerCallback, state);
  if (source == nullptr) {
    zip_error_fini(&state->Error);
    delete state;
    FLastError = QString::fromUtf8(zip_strerror(FZip));
    return false;
  }
  return AddSource(AName, source);
}

namespace {
// Flushes a file or folder to the disk; true when it is there.
bool SyncPath(const QByteArray& APath, int AFlags) {
  const int fd = ::open(APath.constData(), AFlags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}
}  // namespace

bool TZipArchive::Close() {
  if (FZip == nullptr) return false;
  if (zip_close(FZip) != 0) {
    FLastError = QString::fromUtf8(zip_strerror(FZip));
    const zip_error_t* error = zip_get_error(FZip);
    FLastErrno = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    zip_discard(FZip);
    FZip = nullptr;
    ::unlink(FPartName.toLocal8Bit().constData());
    return false;
  }
  FZip = nullptr;
  if (FPartName.isEmpty()) return true;  // opened for reading
  const QByteArray part = FPartName.toLocal8Bit();
  const QByteArray target = FWriteName.toLocal8Bit();
  FPartName.clear();
  struct stat st {};
  if (::stat(part.constData(), &st) != 0 && errno == ENOENT) {
    // An archive without entries is no file at all, as it always was.
    ::unlink(target.constData());
    return true;
  }
  // libzip gives a new archive the umask's mode; sheets and drafts are the user's alone.
  if (::chmod(part.constData(), 0600) != 0 || !SyncPath(part, O_RDONLY)) {
    FLastErrno = errno;
    FLastError = QString::fromLocal8Bit(std::strerror(errno));
    ::unlink(part.constData());
    return false;
  }
  if (::rename(part.constData(), target.constData()) != 0) {
    FLastErrno = errno;
    FLastError = QString::fromLocal8Bit(std::strerror(errno));
    ::unlink(part.constData());
    return false;
  }
  // The rename itself is kept by the folder.
  const int slash = target.lastIndexOf('/');
  SyncPath(slash > 0 ? target.left(slash) : QByteArray("."), O_RDONLY | O_DIRECTORY);
  return true;
}

void TZipArchive::Discard() {
  if (FZip != nullptr) zip_discard(FZip);
  FZip = nullptr;
  FPartName.clear();
}

qint64 TZipArchive::EntryCount() const {
  if (FZip == nullptr) return 0;
  return zip_get_num_entries(FZip, 0);
}

std::optional<TZipArchive::TEntryInfo> TZipArchive::Entry(qint64 AIndex) const {
  if (FZip == nullptr) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(FZip, static_cast<zip_uint64_t>(AIndex), 0, &st) != 0) return std::nullopt;
  TEntryInfo info;
  if (st.valid & ZIP_STAT_NAME) info.Name = QString::fromUtf8(st.name);
  if (st.valid & ZIP_STAT_SIZE) info.DeclaredSize = static_cast<qint64>(st.size);
  info.IsDirectory = info.Name.endsWith(QLatin1Char('/'));
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(FZip, static_cast<zip_uint64_t>(AIndex), 0, &opsys, &attributes) ==
          0 &&
      opsys == ZIP_OPSYS_UNIX) {
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    info.IsSymLink = S_ISLNK(mode);
    info.IsDirectory = info.IsDirectory || S_ISDIR(mode);
  }
  return info;
}

std::optional<QByteArray> TZipArchive::ReadEntry(qint64 AIndex, qint64 AMaxSize) {
  QByteArray data;
  const bool ok = ReadEntryChunks(AIndex, AMaxSize, [&data](const char* AData, qint64 ASize) {
    data.append(AData, static_cast<qsizetype>(ASize));
    return true;
  });
  if (!ok) return std::nullopt;
  return data;
}

bool TZipArchive::ReadEntryChunks(qint64 AIndex, qint64 AMaxSize,
                                  const std::function<bool(const char* AData, qint64 ASize)>& AConsumer) {
  if (FZip == nullptr) return false;
  // Closed however reading ends, a throwing consumer included.
  const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
      zip_fopen_index(FZip, static_cast<zip_uint64_t>(AIndex), 0), zip_fclose);
  if (file == nullptr) {
    FLastError = QString::fromUtf8(zip_strerror(FZip));
    return false;
  }
  char chunk[65536];
  qint64 total = 0;
  bool ok = true;
  for (;;) {
    const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      FLastError = QString::fromUtf8(zip_file_strerror(file.get()));
      ok = false;
      break;
    }
    if (n == 0) break;
    if (total + n > AMaxSize) {
      FLastError = QStringLiteral("entry larger than %1 bytes").arg(AMaxSize);
      ok = false;
      break;
    }
    total += n;
    if (!AConsumer(chunk, static_cast<qint64>(n))) {
      ok = false;
      break;
    }
  }
  return ok;
}
