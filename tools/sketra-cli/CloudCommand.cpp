#include "tools/sketra-cli/CloudCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <optional>
#include <vector>

#include "cloud/TRspCommonError.h"
#include "cloud/TSketraCloud.h"
#include "host/TConfigPath.h"
#include "platform/session/THostSession.h"
#include "tools/sketra-cli/CliIo.h"

namespace sketra::cli {
namespace {

const char* const kUsage =
    "usage: sketra-cli cloud [--server URL --user ID --token-file FILE] [--project ID] OPERATION ...\n"
    "operations:\n"
    "  download-project ID          project record, base file and sheet archives into the data folders\n"
    "  download-sheet ID            one sheet's archive (into the folder of --project)\n"
    "  create PROJECT COLOR         a new sheet; COLOR is the decimal text of an ARGB value\n"
    "  rename SHEET NAME COLOR\n"
    "  delete PROJECT SHEET\n"
    "  upload PROJECT SHEET FILE [--new]   FILE itself is kept\n"
    "Without --server, --user and --token-file the session published by ostrel-host is used.\n";

int Usage() {
  Err(QString::fromLatin1(kUsage).trimmed());
  return 64;
}

bool ToId(const QString& text, qint32* out) {
  bool ok = false;
  *out = text.toInt(&ok);
  if (!ok) Err(QStringLiteral("sketra-cli cloud: \"%1\" is not a number").arg(text));
  return ok;
}

int Failed(const TSketraCloud& cloud) {
  Err(cloud.LastError()->GetShowErrorMsg());
  return 1;
}

// Names each file the last project download did not bring in; true when there was one.
bool ReportFailedFiles(const TSketraCloud& cloud) {
  const std::vector<TSketraCloud::TFailedFile> failed = cloud.FailedFiles();
  for (const TSketraCloud::TFailedFile& f : failed) {
    Err(QStringLiteral("sketra-cli cloud: %1 %2 was not downloaded (%3): %4")
            .arg(f.PaperID == 0 ? QStringLiteral("the base file") : QStringLiteral("the sheet archive"),
                 f.FileName, QString::number(f.Reason.ErrorID), f.Reason.ErrMsg));
  }
  return !failed.empty();
}

// Waits in the event loop until ADone says so.
void WaitFor(const std::function<bool()>& ADone) {
  while (!ADone()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
}

}  // namespace

int RunCloudCommand(const QStringList& argsIn) {
  QStringList args;
  QString server, user, tokenFile, project;
  bool isNew = false;
  for (qsizetype i = 0; i < argsIn.size(); ++i) {
    const QString& a = argsIn[i];
    const bool hasValue = i + 1 < argsIn.size();
    if (a == QLatin1String("--server") && hasValue)
      server = argsIn[++i];
    else if (a == QLatin1String("--user") && hasValue)
      user = argsIn[++i];
    else if (a == QLatin1String("--token-file") && hasValue)
      tokenFile = argsIn[++i];
    else if (a == QLatin1String("--project") && hasValue)
      project = argsIn[++i];
    else if (a == QLatin1String("--new"))
      isNew = true;
    else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      Out(QString::fromLatin1(kUsage));
      return 0;
    } else
      args.append(a);
  }
  if (args.isEmpty()) return Usage();

  TSketraCloud cloud;
  if (!server.isEmpty() || !user.isEmpty() || !tokenFile.isEmpty()) {
    qint32 id = 0;
    if (server.isEmpty() || tokenFile.isEmpty() || !ToId(user, &id)) {
      Err(QStringLiteral("sketra-cli cloud: --server, --user and --token-file go together"));
      return 64;
    }
    // The token comes from a file so that it never shows in a process list.
    QFile f(tokenFile);
    if (const QString why = ReadReason(tokenFile); !why.isEmpty() || !f.open(QIODevice::ReadOnly)) {
      Err(QStringLiteral("sketra-cli cloud: %1 cannot be read: %2")
              .arg(tokenFile, why.isEmpty() ? f.errorString() : why));
      return 1;
    }
    const QString token = QString::fromUtf8(f.readAll()).trimmed();
    if (token.isEmpty()) {
      Err(QStringLiteral("sketra-cli cloud: %1 holds no token").arg(tokenFile));
      return 1;
    }
    cloud.SetBaseURL(server);
    cloud.SetUser(id, QString(), token);
  } else {
    QString why;
    const std::optional<THostSession> s = THostSession::Load(&why);
    if (!s) {
      Err(QStringLiteral(
              "sketra-cli cloud: no session (%1); sign in with \"ostrel-host login\" or give --server, "
              "--user and --token-file")
              .arg(why));
      return 1;
    }
    if (qEnvironmentVariableIsEmpty("SKETRA_CLOUD_URL") && !s->Server.isEmpty()) cloud.SetBaseURL(s->Server);
    cloud.SetUser(s->UserID, s->NickName, s->Token);
  }
  qint32 projectID = qEnvironmentVariableIntValue("SKETRA_PROJECT_ID");
  if (!project.isEmpty() && !ToId(project, &projectID)) return 64;
  cloud.SetProjectID(projectID);
  const qint32 me = cloud.UserSignInfo().MyOstrelID;

  const QString op = args[0];
  const QStringList p = args.mid(1);
  qint32 a = 0, b = 0;
  if (op == QLatin1String("download-project") && p.size() == 1 && ToId(p[0], &a)) {
    bool done = false;
    qint32 error = 0, id = 0;
    cloud.SetProjectID(a);
    cloud.SetOnProjectDownProgress(
        [](TSketraCloud*, qint32 progress) { Err(QStringLiteral("progress %1").arg(progress)); });
    cloud.SetOnProjectDownFinish([&](TSketraCloud*, qint32 e, qint32 i) {
      error = e;
      id = i;
      done = true;
    });
    cloud.DownPaperProject(a);
    WaitFor([&] { return done; });
    if (error != 0) {
      Err(QStringLiteral("sketra-cli cloud: the project download failed (%1)").arg(error));
      ReportFailedFiles(cloud);
      return Failed(cloud);
    }
    const auto info = cloud.PaperProjectInfo();
    Err(QStringLiteral("base file folder: %1").arg(TConfigPath::Instance().PaperCachePath()));
    Err(QStringLiteral("sheet archives: %1").arg(TConfigPath::Instance().ProjectPath(me, id)));
    Out(info->JsonString() + QLatin1Char('\n'));
    // The record came, but not every file: the ones that did not are named, and the files that
    // were there before them are left as they were.
    return ReportFailedFiles(cloud) ? 1 : 0;
  }
  if (op == QLatin1String("download-sheet") && p.size() == 1 && ToId(p[0], &a)) {
    if (projectID <= 0) {
      Err(QStringLiteral("sketra-cli cloud: download-sheet needs --project ID (the folder it goes to)"));
      return 64;
    }
    bool done = false;
    qint32 error = 0;
    cloud.SetOnConfigDownloadFinish([&](TSketraCloud*, qint32 e, qint32) {
      error = e;
      done = true;
    });
    cloud.DownloadConfig(a);
    // No event comes for a sheet that has no archive yet: then the worker's end is the answer.
    WaitFor([&] { return done || !cloud.IsBusy(); });
    QCoreApplication::processEvents();
    if (error != 0) {
      Err(QStringLiteral("sketra-cli cloud: the sheet %1 was not downloaded into %2%1.zip")
              .arg(QString::number(a), TConfigPath::Instance().ProjectPath(me, projectID)));
      return Failed(cloud);
    }
    if (!done) {
      Err(QStringLiteral("the sheet has no archive on the service yet"));
    } else {
      Err(QStringLiteral("archive: %1%2.zip")
              .arg(TConfigPath::Instance().ProjectPath(me, projectID), QString::number(a)));
    }
    const auto info = cloud.PaperProjectInfo();
    for (const TSketraConfigItem* item : *info->PaperList()) {
      if (item->PaperID() == a) Out(item->JsonString() + QLatin1Char('\n'));
    }
    return 0;
  }
  if (op == QLatin1String("create") && p.size() == 2 && ToId(p[0], &a)) {
    TSketraConfigItem item;
    if (!cloud.CreateNewPaperLayer(a, QString(), p[1], &item)) return Failed(cloud);
    Out(item.JsonString() + QLatin1Char('\n'));
    return 0;
  }
  if (op == QLatin1String("rename") && p.size() == 3 && ToId(p[0], &a)) {
    if (!cloud.UpdatePaperProperty(a, p[1], p[2])) return Failed(cloud);
    Out(TRspCommonError::CreateError(0) + QLatin1Char('\n'));
    return 0;
  }
  if (op == QLatin1String("delete") && p.size() == 2 && ToId(p[0], &a) && ToId(p[1], &b)) {
    if (!cloud.DeletePaperLayer(a, b)) return Failed(cloud);
    Out(TRspCommonError::CreateError(0) + QLatin1Char('\n'));
    return 0;
  }
  if (op == QLatin1String("upload") && p.size() == 3 && ToId(p[0], &a) && ToId(p[1], &b)) {
    // The client deletes what it uploads; the user's own file is kept by uploading a copy.
    QTemporaryDir temp;
    const QString copy = temp.filePath(QFileInfo(p[2]).fileName());
    if (const QString why = ReadReason(p[2]); !why.isEmpty()) {
      Err(QStringLiteral("sketra-cli cloud: %1 cannot be read: %2").arg(p[2], why));
      return 1;
    }
    if (!temp.isValid()) {
      Err(QStringLiteral("sketra-cli cloud: no temporary folder for the upload: %1").arg(temp.errorString()));
      return 1;
    }
    if (QFile source(p[2]); !source.copy(copy)) {
      Err(QStringLiteral("sketra-cli cloud: %1 cannot be copied for the upload: %2")
              .arg(p[2], source.errorString()));
      return 1;
    }
    if (!cloud.UploadPaperConfig(a, b, copy, isNew)) return Failed(cloud);
    Out(TRspCommonError::CreateError(0) + QLatin1Char('\n'));
    return 0;
  }
  return Usage();
}

}  // namespace sketra::cli
