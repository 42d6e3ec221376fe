#include "sheets/TZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <utility>

TZipArchive::~TZipArchive() {
  Discard();
}

TZipArchive::TZipArchive(TZipArchive&& AOther) noexcept
    : FZip(std::exchange(AOther.FZip, nullptr)), FLastError(std::move(AOther.FLastError)) {}

TZipArchive& TZipArchive::operator=(TZipArchive&& AOther) noexcept {
  if (this != &AOther) {
    Discard();
    FZip = std::exchange(AOther.FZip, nullptr);
    FLastError = std::move(AOther.FLastError);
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

bool TZipArchive::OpenForWrite(const QString& AFileName) {
  Discard();
  int code = 0;
  FZip = zip_open(AFileName.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (FZip == nullptr) FLastError = ErrorText(code);
  return FZip != nullptr;
}

bool TZipArchive::OpenForRead(const QString& AFileName) {
  Discard();
  int code = 0;
  FZip = zip_open(AFileName.toLocal8Bit().constData(), ZIP_RDONLY, &code);
  if (FZip == nullptr) FLastError = ErrorText(code);
  return FZip != nullptr;
}

bool TZipArchive::AddEntry(const QString& AName, const QByteArray& AData) {
  if (FZip == nullptr) return false;
  // libzip keeps the buffer until the archive is closed and frees it itself.
  void* copy = std::malloc(static_cast<size_t>(AData.size()) + 1);
  if (copy == nullptr) return false;
  if (!AData.isEmpty()) std::memcpy(copy, AData.constData(), static_cast<size_t>(AData.size()));
  zip_source_t* source = zip_source_buffer(FZip, copy, static_cast<zip_uint64_t>(AData.size()), 1);
  if (source == nullptr) {
    std::free(copy);
    FLastError = QString::fromUtf8(zip_strerror(FZip));
    return false;
  }
  const zip_int64_t index = zip_file_add(FZip, AName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    FLastError = QString::fromUtf8(zip_strerror(FZip));
    return false;
  }
  zip_set_file_compression(FZip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  return true;
}

bool TZipArchive::Close() {
  if (FZip == nullptr) return false;
  if (zip_close(FZip) != 0) {
    FLastError = QString::fromUtf8(zip_strerror(FZip));
    zip_discard(FZip);
    FZip = nullptr;
    return false;
  }
  FZip = nullptr;
  return true;
}

void TZipArchive::Discard() {
  if (FZip != nullptr) zip_discard(FZip);
  FZip = nullptr;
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
  if (FZip == nullptr) return std::nullopt;
  zip_file_t* file = zip_fopen_index(FZip, static_cast<zip_uint64_t>(AIndex), 0);
  if (file == nullptr) {
    FLastError = QString::fromUtf8(zip_strerror(FZip));
    return std::nullopt;
  }
  QByteArray data;
  char chunk[65536];
  bool ok = true;
  for (;;) {
    const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
    if (n < 0) {
      FLastError = QString::fromUtf8(zip_file_strerror(file));
      ok = false;
      break;
    }
    if (n == 0) break;
    if (data.size() + n > AMaxSize) {
      FLastError = QStringLiteral("entry larger than %1 bytes").arg(AMaxSize);
      ok = false;
      break;
    }
    data.append(chunk, static_cast<qsizetype>(n));
  }
  zip_fclose(file);
  if (!ok) return std::nullopt;
  return data;
}
