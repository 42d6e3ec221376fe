#include "tools/cloud-service/TCloudServer.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "cloud/TRspCommonError.h"
#include "cloud/TRspCreateNewSketra.h"
#include "cloud/TRspDeleteSketraLayer.h"
#include "cloud/TRspDownPaperProject.h"
#include "cloud/TRspGetSketra.h"
#include "cloud/TRspUpdateSketraProperty.h"
#include "cloud/TRspUploadPaperConfig.h"
#include "cloud/TRspUploadPaperConfigfinished.h"
#include "tools/cloud-service/ServiceErrors.h"
#include "tools/cloud-service/ServiceFaults.h"
#include "tools/cloud-service/TServiceDb.h"

namespace {

using namespace service_error;

// A request refused with an error record.
struct TRefusal {
  qint32 ErrorID;
};

QString Param(const httplib::Request& req, const char* key) {
  return req.has_param(key) ? QString::fromStdString(req.get_param_value(key)) : QString();
}

qint32 IntParam(const httplib::Request& req, const char* key) {
  bool ok = false;
  const qint32 v = Param(req, key).toInt(&ok);
  if (!ok) throw TRefusal{kBadParameter};
  return v;
}

// Colours are the decimal text of a 32-bit value.
QString ColorParam(const httplib::Request& req) {
  const QString color = Param(req, "color");
  bool ok = false;
  color.toUInt(&ok);
  if (!ok || color.isEmpty() || !color.front().isDigit()) throw TRefusal{kBadParameter};
  return color;
}

void Reply(httplib::Response& res, const QString& json) {
  res.status = 200;
  res.set_content(json.toUtf8().toStdString(), "application/json; charset=utf-8");
}

void ReplyRecord(httplib::Response& res, THttpRspProtocolBase& rsp) {
  rsp.SetErrorID(0);
  Reply(res, rsp.JsonString());
}

constexpr std::uint64_t kMaxFormBody = 64 * 1024;

// The announced body length; a length that is not a plain number counts as too large.
std::uint64_t ContentLength(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return 0;
  bool ok = false;
  const std::uint64_t n = QString::fromStdString(req.get_header_value("Content-Length")).toULongLong(&ok);
  return ok ? n : UINT64_MAX;
}

bool IsStoreName(const QString& name) {
  static const QRegularExpression kName(QStringLiteral("^[0-9a-f]{32}\\.[a-z0-9]{1,16}$"));
  return kName.match(name).hasMatch();
}

}  // namespace

TCloudServer::TCloudServer(TServiceDb& ADb, const QString& AStoreFolder, const TCloudServerOptions& AOptions)
    : FDb(ADb),
      FStore(QDir(AStoreFolder).absolutePath() + QLatin1Char('/')),
      FOptions(AOptions),
      FServer(std::make_unique<TGuardedServer>(AOptions.Limits)) {
  // The store holds every user's sheets: only the service may look into it.
  TServiceDb::MakeStoreFolder(FStore);
  Route();
}

void TCloudServer::ExpireUploads() {
  const QStringList files =
      FDb.ExpireSlots(TServiceDb::Now() - static_cast<qint32>(FOptions.UploadLifetime.count()));
  ServiceFault("expire:committed");
  for (const QString& file : files) {
    if (IsStoreName(file)) QFile::remove(FStore + file);
    ServiceFault("expire:file-removed");
  }
}

TCloudServer::~TCloudServer() = default;

int TCloudServer::Bind(const QString& AHost, int APort) {
  const std::string host = AHost.toStdString();
  int port = APort;
  if (APort == 0) {
    port = FServer->bind_to_any_port(host);
  } else if (!FServer->bind_to_port(host, APort)) {
    port = -1;
  }
  if (port > 0) FBase = QStringLiteral("http://%1:%2").arg(AHost, QString::number(port));
  return port;
}

void TCloudServer::Run() {
  FServer->listen_after_bind();
}

void TCloudServer::Stop() {
  {
    std::lock_guard lock(FDb.Lock());
    FStopping = true;
  }
  FDb.FeedChanged().notify_all();
  FServer->stop();
}

void TCloudServer::Route() {
  httplib::Server& s = *FServer;
  s.set_payload_max_length(FOptions.MaxArchive);
  // Everything but an archive upload is a small form: a larger body is refused before it is read.
  s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    TGuardedServer::HeadRead();
    const bool upload = req.method == "PUT" && req.path.rfind("/oss/", 0) == 0;
    if (!upload && (ContentLength(req) > kMaxFormBody || req.has_header("Transfer-Encoding"))) {
      res.status = 413;
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Only the method, the path and the status: the query carries the token.
  s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::fprintf(stderr, "cloud-service: %s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
  });

  const QString store = FStore;
  auto fileURL = [this](const QString& name) {
    return name.isEmpty() ? QString() : FBase + QStringLiteral("/files/") + name;
  };

  // Wraps an API handler: checks the token and the user id, turns refusals into error records.
  auto api = [this](auto body) {
    return [this, body](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(FDb.Lock());
      try {
        const std::optional<qint32> user = FDb.UserOfToken(Param(req, "sign"));
        if (!user) throw TRefusal{kBadToken};
        if (req.has_param("ostrelid") && IntParam(req, "ostrelid") != *user) throw TRefusal{kBadToken};
        body(req, res, *user);
      } catch (const TRefusal& r) {
        Reply(res, TRspCommonError::CreateError(r.ErrorID, Text(r.ErrorID)));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "cloud-service: %s failed: %s\n", req.path.c_str(), e.what());
        Reply(res, TRspCommonError::CreateError(500, Text(500)));
      }
    };
  };
  // The project, when the user belongs to its group.
  auto projectFor = [this](qint32 projectID, qint32 user) {
    std::optional<TProjectRow> p = FDb.Project(projectID);
    if (!p || !FDb.IsMember(p->GroupID, user)) throw TRefusal{kNoProject};
    return *p;
  };
  auto sheetFor = [this, projectFor](qint32 sheetID, qint32 user) {
    std::optional<TSheetRow> sheet = FDb.Sheet(sheetID);
    if (!sheet) throw TRefusal{kNoSheet};
    projectFor(sheet->ProjectID, user);
    return *sheet;
  };
  auto removeStored = [store](const QString& name) {
    if (IsStoreName(name)) QFile::remove(store + name);
  };

  s.Get("/project/getshapepaperdis.action",
        api([=, this](const httplib::Request& req, httplib::Response& res, qint32 user) {
          const TProjectRow p = projectFor(IntParam(req, "projectid"), user);
          TRspDownPaperProject rsp;
          rsp.SetFileURL(fileURL(p.File));
          rsp.SetProjectName(p.Name);
          rsp.SetDownURL(fileURL(p.File));
          rsp.SetCreatorName(p.CreatorNick);
          rsp.SetCreatorOstrelID(p.CreatorID);
          rsp.SetUploadTime(p.Created);
          rsp.SetUpdateTime(p.Updated);
          rsp.SetProjectID(p.ID);
          rsp.Setmd5(p.MD5);
          rsp.SetGroupName(p.GroupName);
          rsp.SetGroupID(p.GroupID);
          rsp.SetGroupManagerOstrelID(p.ManagerID);
          rsp.SetFileType(p.FileType);
          for (const TSheetRow& sheet : FDb.Sheets(p.ID)) {
            auto* item = new TSketraConfigItem();
            item->SetPaperID(sheet.ID);
            item->SetPaperName(sheet.Name);
            item->SetCreatorName(sheet.CreatorNick);
            item->SetCreatorOstrelID(sheet.CreatorID);
            item->SetUploadTime(sheet.UploadTime);
            item->SetUpdateTime(sheet.UpdateTime);
            item->SetDownURL(fileURL(sheet.File));
            item->SetColor(sheet.Color);
            item->SetColorStatus(CS_True);
            rsp.PaperList()->Add(item);
          }
          ReplyRecord(res, rsp);
        }));

  s.Get("/project/getsketra.action",
        api([=](const httplib::Request& req, httplib::Response& res, qint32 user) {
          const TSheetRow sheet = sheetFor(IntParam(req, "twodid"), user);
          TRspGetSketra rsp;
          rsp.SetPaperID(sheet.ID);
          rsp.SetCreatorName(sheet.CreatorNick);
          rsp.SetCreatorID(sheet.CreatorID);
          rsp.SetCreatorOstrelID(sheet.CreatorID);
          rsp.SetUploadTime(sheet.UploadTime);
          rsp.SetUpdateTime(sheet.UpdateTime);
          rsp.SetPaperName(sheet.Name);
          rsp.SetDownURL(fileURL(sheet.File));
          rsp.SetColor(sheet.Color);
          ReplyRecord(res, rsp);
        }));

  s.Get("/project/create2dconfigfile.action",
        api([=, this](const httplib::Request& req, httplib::Response& res, qint32 user) {
          const TProjectRow p = projectFor(IntParam(req, "projectid"), user);
          QString name = Param(req, "papername").trimmed();
          const QString color = ColorParam(req);
          const qint32 id =
              FDb.AddSheet(p.ID, name.isEmpty() ? QStringLiteral("新硫酸纸") : name, color, user);
          const TSheetRow sheet = *FDb.Sheet(id);
          TRspCreateNewSketra rsp;
          TSketraConfigItem* item = rsp.ConfigFile();
          item->SetPaperID(sheet.ID);
          item->SetPaperName(sheet.Name);
          item->SetCreatorName(sheet.CreatorNick);
          item->SetCreatorOstrelID(sheet.CreatorID);
          item->SetUpdateTime(sheet.UpdateTime);
          item->SetColor(sheet.Color);
          item->SetColorStatus(CS_True);
          ReplyRecord(res, rsp);
        }));

  s.Get("/project/deletesketra.action",
        api([=, this](const httplib::Request& req, httplib::Response& res, qint32 user) {
          const TSheetRow sheet = sheetFor(IntParam(req, "twodid"), user);
          const TProjectRow p = projectFor(sheet.ProjectID, user);
          // The creator, or the manager of the project's group.
          if (sheet.CreatorID != user && p.ManagerID != user) throw TRefusal{kNotAllowed};
          FDb.DeleteSheet(sheet.ID);
          removeStored(sheet.File);
          TRspDeleteSketraLayer rsp;
          ReplyRecord(res, rsp);
        }));

  s.Post("/project/update-2d-configfile.action",
         api([=, this](const httplib::Request& req, httplib::Response& res, qint32 user) {
           const TSheetRow sheet = sheetFor(IntParam(req, "twodid"), user);
           if (sheet.CreatorID != user) throw TRefusal{kNotAllowed};
           const QString name = Param(req, "papername").trimmed();
           if (name.isEmpty()) throw TRefusal{kBadParameter};
           FDb.RenameSheet(sheet.ID, name, ColorParam(req));
           TRspUpdateSketraProperty rsp;
           ReplyRecord(res, rsp);
         }));

  s.Get("/project/upload2dfile.action",
        api([=, this](const httplib::Request& req, httplib::Response& res, qint32 user) {
          const TSheetRow sheet = sheetFor(IntParam(req, "twodid"), user);
          if (sheet.CreatorID != user) throw TRefusal{kNotAllowed};
          if (IntParam(req, "projectid") != sheet.ProjectID) throw TRefusal{kBadParameter};
          static const QRegularExpression kMD5(QStringLiteral("^[0-9a-fA-F]{32}$"));
          const QString md5 = Param(req, "md5");
          if (!kMD5.match(md5).hasMatch()) throw TRefusal{kBadParameter};
          // The client's file name is not used: stored files get names of our own.
          TRspUploadPaperConfig rsp;
          ExpireUploads();
          rsp.SetOssUrl(FBase + QStringLiteral("/oss/") + FDb.AddUploadSlot(sheet.ID, user, md5));
          ReplyRecord(res, rsp);
        }));

  s.Get("/project/upload2dfilefinished.action",
        api([=, this](const httplib::Request& req, httplib::Response& res, qint32 user) {
          const TSheetRow sheet = sheetFor(IntParam(req, "twodid"), user);
          if (sheet.CreatorID != user) throw TRefusal{kNotAllowed};
          // The newest upload after the sheet's current one; finishing again, or finishing an older
          // upload, leaves the sheet as it is and answers with its current file.
          const TServiceDb::TFinished done = FDb.FinishUpload(sheet.ID, user);
          ServiceFault("finish:committed");
          for (const QString& old : done.Dropped) {
            removeStored(old);
            ServiceFault("finish:file-removed");
          }
          if (done.File.isEmpty()) throw TRefusal{kNotUploaded};
          TRspUploadPaperConfigfinished rsp;
          rsp.SetOssUrl(fileURL(done.File));
          rsp.SetTwodID(sheet.ID);
          ReplyRecord(res, rsp);
        }));

  // The object store: the address of step 1 is the permission to put one archive. The address is
  // checked before the body is read; the body streams to a file under the size limit.
  s.Put(R"(/oss/([0-9a-f]{32}))", [this, store](const httplib::Request& req, httplib::Response& res,
                                                const httplib::ContentReader& reader) {
    const QString key = QString::fromStdString(req.matches[1]);
    std::optional<TServiceDb::TSlot> slot;
    {
      std::lock_guard lock(FDb.Lock());
      slot = FDb.Slot(key);
    }
    if (!slot) {
      res.status = 404;
      return;
    }
    if (ContentLength(req) > FOptions.MaxArchive) {
      res.status = 413;
      return;
    }
    const QString name = TServiceDb::RandomHex(16) + QStringLiteral(".zip");
    QSaveFile file(store + name);
    if (!file.open(QIODevice::WriteOnly)) {
      res.status = 500;
      return;
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QCryptographicHash md5(QCryptographicHash::Md5);
    std::size_t total = 0;
    bool written = true;
    const bool read = reader([&](const char* data, std::size_t length) {
      total += length;
      if (total > FOptions.MaxArchive) return false;
      md5.addData(QByteArrayView(data, static_cast<qsizetype>(length)));
      written = file.write(data, static_cast<qint64>(length)) == static_cast<qint64>(length);
      return written;
    });
    if (!read || !written) {
      file.cancelWriting();
      res.status = total > FOptions.MaxArchive ? 413 : (written ? 400 : 500);
      return;
    }
    if (QString::fromLatin1(md5.result().toHex()).compare(slot->MD5, Qt::CaseInsensitive) != 0) {
      file.cancelWriting();
      res.status = 400;
      res.set_content("the body does not match the announced digest", "text/plain");
      return;
    }
    if (!file.commit()) {
      res.status = 500;
      return;
    }
    ServiceFault("put:stored");
    std::lock_guard lock(FDb.Lock());
    // The slot may have expired or been superseded while the body arrived.
    const std::optional<TServiceDb::TSlot> still = FDb.Slot(key);
    if (!still) {
      QFile::remove(store + name);
      res.status = 404;
      return;
    }
    // The slot names its new file before the file it replaces goes.
    const QString replaced = FDb.FillSlot(key, name);
    ServiceFault("put:filled");
    if (IsStoreName(replaced)) QFile::remove(store + replaced);
    res.status = 200;
  });

  s.Get(R"(/files/([0-9a-f]{32}\.[a-z0-9]{1,16}))", [store](const httplib::Request& req,
                                                            httplib::Response& res) {
    const QString name = QString::fromStdString(req.matches[1]);
    // Streamed from the file: a download never holds the whole file in memory.
    auto file = std::make_shared<QFile>(store + name);
    if (!IsStoreName(name) || !file->open(QIODevice::ReadOnly)) {
      res.status = 404;
      return;
    }
    res.status = 200;
    res.set_content_provider(static_cast<std::size_t>(file->size()), "application/octet-stream",
                             [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               QByteArray chunk(static_cast<qsizetype>(qMin<std::size_t>(length, 64 * 1024)),
                                                Qt::Uninitialized);
                               if (!file->seek(static_cast<qint64>(offset))) return false;
                               const qint64 n = file->read(chunk.data(), chunk.size());
                               return n > 0 && sink.write(chunk.constData(), static_cast<std::size_t>(n));
                             });
  });

  // A project's change feed, for the members of its group: the events after the caller's sequence
  // number, at once when there are some, else when one comes or after the wait. The token and the
  // group are checked again when the wait ends: a follower signed out or taken out of the group
  // meanwhile learns nothing more.
  s.Get("/project/changes.action", [this, projectFor](const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(FDb.Lock());
    try {
      const auto check = [&] {
        const std::optional<qint32> user = FDb.UserOfToken(Param(req, "sign"));
        if (!user) throw TRefusal{kBadToken};
        if (req.has_param("ostrelid") && IntParam(req, "ostrelid") != *user) throw TRefusal{kBadToken};
        return projectFor(IntParam(req, "projectid"), *user).ID;
      };
      const qint32 project = check();
      bool ok = true;
      const qint64 after = req.has_param("after") ? Param(req, "after").toLongLong(&ok) : -1;
      if (!ok) throw TRefusal{kBadParameter};
      qint64 waitMs = FOptions.FeedWait.count();
      if (req.has_param("wait")) {
        waitMs = Param(req, "wait").toLongLong(&ok);
        if (!ok || waitMs < 0) throw TRefusal{kBadParameter};
        waitMs = std::min<qint64>(waitMs, FOptions.FeedWait.count());
      }
      constexpr int kPage = 200;
      TFeedPage page = FDb.Feed(project, after, kPage);
      if (after >= 0 && !page.Reload && page.Events.isEmpty() && waitMs > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!FStopping && page.Events.isEmpty() && !page.Reload &&
               FDb.FeedChanged().wait_until(lock, until) != std::cv_status::timeout) {
          check();
          page = FDb.Feed(project, after, kPage);
        }
        check();
        page = FDb.Feed(project, after, kPage);
      }
      QJsonArray events;
      for (const TFeedEvent& e : page.Events) {
        QJsonObject o;
        o[QStringLiteral("seq")] = e.Seq;
        o[QStringLiteral("kind")] = e.Kind;
        o[QStringLiteral("twodid")] = e.SheetID;
        events.append(o);
      }
      QJsonObject o;
      o[QStringLiteral("errorid")] = 0;
      o[QStringLiteral("errmsg")] = QString();
      o[QStringLiteral("projectid")] = project;
      o[QStringLiteral("last")] = page.Last;
      o[QStringLiteral("reload")] = page.Reload;
      o[QStringLiteral("events")] = events;
      Reply(res, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    } catch (const TRefusal& r) {
      Reply(res, TRspCommonError::CreateError(r.ErrorID, Text(r.ErrorID)));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cloud-service: %s failed: %s\n", req.path.c_str(), e.what());
      Reply(res, TRspCommonError::CreateError(500, Text(500)));
    }
  });

  // The host client's sign-in: a name and a password give a token; signing out revokes it.
  s.Post("/host/login", [this](const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(FDb.Lock());
    const std::optional<TUserRow> user = FDb.FindUser(Param(req, "user"));
    const std::optional<TServiceDb::TPasswordRecord> record =
        user ? FDb.PasswordRecord(user->ID) : std::nullopt;
    // Hashing takes a while on purpose; nobody else waits for it.
    lock.unlock();
    const bool good = record && TServiceDb::CheckPassword(*record, Param(req, "password"));
    lock.lock();
    if (!good) {
      lock.unlock();
      // Every wrong guess costs the guesser time, without holding up anyone else.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      Reply(res, TRspCommonError::CreateError(kBadLogin, Text(kBadLogin)));
      return;
    }
    QJsonObject o;
    o[QStringLiteral("errorid")] = 0;
    o[QStringLiteral("errmsg")] = QString();
    o[QStringLiteral("ostrelid")] = user->ID;
    o[QStringLiteral("nickname")] = user->Nick;
    o[QStringLiteral("sign")] = FDb.IssueToken(user->ID);
    Reply(res, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
  });
  s.Post("/host/logout", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(FDb.Lock());
    FDb.RevokeToken(Param(req, "sign"));
    Reply(res, TRspCommonError::CreateError(0));
  });
}
