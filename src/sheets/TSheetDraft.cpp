#include "sheets/TSheetDraft.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/PrivateFiles.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "sheets/archive/TSheetArchiveLayout.h"
#include "sheets/archive/TSheetArchiveWriter.h"
#include "sheets/archive/TZipArchive.h"

namespace {

constexpr qint64 kMaxHeaderBytes = 64 * 1024;

// A local id names a file: only letters, digits and '-' are taken.
bool IsSafeLocalID(const QString& AID) {
  if (AID.isEmpty() || AID.size() > 64) return false;
  return std::all_of(AID.begin(), AID.end(), [](QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
  });
}

}  // namespace

// ---- header ------------------------------------------------------------------------------------

QByteArray TSheetDraftHeader::ToJson() const {
  QJsonObject o;
  o[QStringLiteral("OstrelID")] = OstrelID;
  o[QStringLiteral("ProjectID")] = ProjectID;
  o[QStringLiteral("PaperID")] = PaperID;
  o[QStringLiteral("LocalID")] = LocalID;
  o[QStringLiteral("UpdateTime")] = UpdateTime;
  o[QStringLiteral("UploadTime")] = UploadTime;
  o[QStringLiteral("PaperName")] = PaperName;
  o[QStringLiteral("Color")] = Color;
  o[QStringLiteral("SavedAt")] = QString::number(SavedAt);
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<TSheetDraftHeader> TSheetDraftHeader::FromJson(const QByteArray& AData) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(AData, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  const auto integer = [&o](const char* AKey, qint32* AOut) {
    const QJsonValue v = o.value(QLatin1String(AKey));
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (d != static_cast<double>(static_cast<qint32>(d))) return false;
    *AOut = static_cast<qint32>(d);
    return true;
  };
  TSheetDraftHeader h;
  if (!integer("OstrelID", &h.OstrelID) || !integer("ProjectID", &h.ProjectID) ||
      !integer("PaperID", &h.PaperID) || !integer("UpdateTime", &h.UpdateTime) ||
      !integer("UploadTime", &h.UploadTime))
    return std::nullopt;
  h.LocalID = o.value(QStringLiteral("LocalID")).toString();
  h.PaperName = o.value(QStringLiteral("PaperName")).toString();
  h.Color = o.value(QStringLiteral("Color")).toString();
  bool ok = false;
  h.SavedAt = o.value(QStringLiteral("SavedAt")).toString().toLongLong(&ok);
  if (!ok || h.OstrelID <= 0 || h.PaperID < 0) return std::nullopt;
  if (h.PaperID == 0 && !IsSafeLocalID(h.LocalID)) return std::nullopt;
  return h;
}

QString TSheetDraftHeader::FileName() const {
  if (PaperID != 0) return QString::number(PaperID) + QStringLiteral(".zip");
  return QStringLiteral("new-") + LocalID + QStringLiteral(".zip");
}

// ---- snapshot ----------------------------------------------------------------------------------

std::shared_ptr<const TSheetDraftSnapshot> TSheetDraftSnapshot::Take(TSketraLayer& ASheet,
                                                                     TSheetDraftHeader AHeader) {
  auto snapshot = std::make_shared<TSheetDraftSnapshot>();
  snapshot->FHeader = std::move(AHeader);
  snapshot->FContent = TSheetSnapshot::Take(ASheet);
  return snapshot;
}

bool TSheetDraftSnapshot::Write(const QString& AFileName, int* AErrno) const {
  int unused = 0;
  int& error = AErrno != nullptr ? *AErrno : unused;
  error = 0;
  const QString folder = QFileInfo(AFileName).absolutePath();
  errno = 0;
  if (!sketra::privatefiles::MakePrivatePath(folder)) {
    // The folder's making stops at its first failing call.
    error = errno;
    qWarning().noquote() << "draft folder cannot be made:" << folder << std::strerror(error);
    return false;
  }
  TSheetArchiveWriter writer;
  if (!writer.Open(AFileName)) {
    error = writer.LastErrno();
    return false;
  }
  FContent->AddTo(writer);
  writer.AddHeader(QLatin1String(TSheetArchiveLayout::kDraftHeaderEntry), FHeader.ToJson());
  if (writer.Close()) return true;
  error = writer.LastErrno();
  return false;
}

// ---- reading -----------------------------------------------------------------------------------

namespace sketra::drafts {

QString DraftFolder(const QString& AProjectPath) {
  return AProjectPath + QStringLiteral("Drafts/");
}

std::optional<TSheetDraftHeader> ReadDraftHeader(const QString& AFileName, QString* AWhy) {
  TZipArchive zip;
  if (!zip.OpenForRead(AFileName)) {
    *AWhy = QStringLiteral("cannot be opened: %1").arg(zip.LastError());
    return std::nullopt;
  }
  for (qint64 n = 0; n < zip.EntryCount(); ++n) {
    const auto info = zip.Entry(n);
    if (!info ||
        info->Name.compare(QLatin1String(TSheetArchiveLayout::kDraftHeaderEntry), Qt::CaseInsensitive) != 0)
      continue;
    const auto data = zip.ReadEntry(n, kMaxHeaderBytes);
    if (!data) {
      *AWhy = QStringLiteral("its header cannot be read: %1").arg(zip.LastError());
      return std::nullopt;
    }
    auto header = TSheetDraftHeader::FromJson(*data);
    if (!header) *AWhy = QStringLiteral("its header is damaged");
    return header;
  }
  *AWhy = QStringLiteral("it has no draft header");
  return std::nullopt;
}

std::vector<TDraftFile> ListDrafts(const QString& AFolder, qint32 AOstrelID, qint32 AProjectID) {
  std::vector<TDraftFile> drafts;
  const QFileInfoList files =
      QDir(AFolder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
  for (const QFileInfo& file : files) {
    QString why;
    auto header = ReadDraftHeader(file.absoluteFilePath(), &why);
    if (!header) {
      qWarning().noquote() << "draft" << file.absoluteFilePath() << "skipped:" << why;
      continue;
    }
    if (header->OstrelID != AOstrelID || header->ProjectID != AProjectID) {
      qWarning().noquote() << "draft" << file.absoluteFilePath() << "skipped: made by user"
                           << header->OstrelID << "in project" << header->ProjectID;
      continue;
    }
    if (header->FileName() != file.fileName()) {
      qWarning().noquote() << "draft" << file.absoluteFilePath() << "skipped: its header names"
                           << header->FileName();
      continue;
    }
    drafts.push_back(TDraftFile{file.absoluteFilePath(), std::move(*header)});
  }
  std::stable_sort(drafts.begin(), drafts.end(), [](const TDraftFile& A, const TDraftFile& B) {
    return A.Header.SavedAt < B.Header.SavedAt;
  });
  return drafts;
}

bool DraftFits(const TSheetDraftHeader& AHeader, const TSketraLayer& ASheet, qint32 AOstrelID,
               QString* AWhy) {
  const TSketraConfigItem& config = *ASheet.Config();
  if (AHeader.OstrelID != AOstrelID) {
    *AWhy = QStringLiteral("the draft is user %1's, not user %2's").arg(AHeader.OstrelID).arg(AOstrelID);
    return false;
  }
  if (config.CreatorOstrelID() != 0 && config.CreatorOstrelID() != AOstrelID) {
    *AWhy = QStringLiteral("the sheet was made by user %1").arg(config.CreatorOstrelID());
    return false;
  }
  if (AHeader.PaperID != config.PaperID()) {
    *AWhy = QStringLiteral("the draft is of sheet %1, not of sheet %2")
                .arg(AHeader.PaperID)
                .arg(config.PaperID());
    return false;
  }
  return true;
}

bool LoadDraft(TSketraLayer& ASheet, const QString& AFileName, const QString& AMediaFolder, qint32 AOstrelID,
               QString* AWhy) {
  auto header = ReadDraftHeader(AFileName, AWhy);
  if (!header) return false;
  if (!DraftFits(*header, ASheet, AOstrelID, AWhy)) return false;
  ASheet.LoadArchive(AFileName, AMediaFolder);
  return true;
}

}  // namespace sketra::drafts
