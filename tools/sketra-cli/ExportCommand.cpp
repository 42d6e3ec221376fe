#include "tools/sketra-cli/ExportCommand.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <vector>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TMarkupExport.h"
#include "canvas/TMarkupTable.h"
#include "drawing/DrawObjectModule.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "tools/sketra-cli/CliIo.h"
#include "tools/sketra-cli/RenderCommand.h"

namespace sketra::cli {
namespace {

const char* const kUsage =
    "usage: sketra-cli export --picture FILE --sheet ARCHIVE.zip[:COLOR] [--name NAME] [--author NAME[:ID]] "
    "...\n"
    "                         [--csv OUT.csv] [--png OUT.png] [--pdf OUT.pdf]\n"
    "       (--name and --author describe the --sheet before them; the name defaults to the archive's)";

struct TExportSheet {
  QString Archive;
  TColor32 Color = 0x40FF0000u;
  QString Name;
  QString Author;
  qint32 AuthorID = 0;
};

int Usage(const QString& why) {
  Err(QStringLiteral("sketra-cli export: ") + why);
  Err(QString::fromLatin1(kUsage));
  return 64;
}

// Shows the export's progress on standard error, one line per tenth, for long lists.
TExportProgress Progress(const QString& AWhat) {
  return [AWhat, last = -1](int ADone, int ATotal) mutable {
    const int tenth = ATotal > 0 ? ADone * 10 / ATotal : 10;
    if (ATotal >= 200 && tenth != last) {
      last = tenth;
      Err(QStringLiteral("%1: %2%").arg(AWhat, QString::number(tenth * 10)));
    }
    return true;
  };
}

}  // namespace

int RunExportCommand(const QStringList& args) {
  QString pictureFile, csv, png, pdf;
  std::vector<TExportSheet> sheets;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (i + 1 >= args.size()) return Usage(QStringLiteral("%1 needs a value").arg(a));
    const QString v = args[++i];
    if (a == QLatin1String("--picture")) {
      pictureFile = v;
    } else if (a == QLatin1String("--sheet")) {
      TExportSheet sheet;
      SplitSheetArg(v, sheet.Archive, sheet.Color);
      sheet.Name = QFileInfo(sheet.Archive).completeBaseName();
      sheets.push_back(sheet);
    } else if (a == QLatin1String("--name") || a == QLatin1String("--author")) {
      if (sheets.empty()) return Usage(QStringLiteral("%1 goes after the --sheet it describes").arg(a));
      if (a == QLatin1String("--name")) {
        sheets.back().Name = v;
      } else {
        sheets.back().Author = v;
        const qsizetype colon = v.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int id = colon > 0 ? v.mid(colon + 1).toInt(&ok) : 0;
        if (ok) {
          sheets.back().Author = v.left(colon);
          sheets.back().AuthorID = id;
        }
      }
    } else if (a == QLatin1String("--csv")) {
      csv = v;
    } else if (a == QLatin1String("--png")) {
      png = v;
    } else if (a == QLatin1String("--pdf")) {
      pdf = v;
    } else {
      return Usage(QStringLiteral("unknown option \"%1\"").arg(a));
    }
  }
  if (pictureFile.isEmpty()) return Usage(QStringLiteral("--picture is required"));
  if (csv.isEmpty() && png.isEmpty() && pdf.isEmpty())
    return Usage(QStringLiteral("nothing to write: give --csv, --png or --pdf"));

  InitializeDrawObjects();
  // As render does: the picture's copy and each archive's media go to a private folder.
  QTemporaryDir work;
  T2DDrawPanel panel;
  if (!LoadPictureCopy(pictureFile, work, panel)) return 1;
  panel.SetScale(1.0);
  panel.SetViewSize(panel.PictureWidth(), panel.PictureHeight());
  std::vector<const TSketraLayer*> loaded;
  int n = 0;
  for (const TExportSheet& arg : sheets) {
    if (const QString why = ReadReason(arg.Archive); !why.isEmpty()) {
      Err(QStringLiteral("cannot read the sheet archive %1: %2").arg(arg.Archive, why));
      return 1;
    }
    TSketraLayer* sheet = panel.Create2DLayer(arg.Color);
    sheet->Config()->SetPaperID(++n);
    sheet->Config()->SetPaperName(arg.Name);
    sheet->Config()->SetCreatorName(arg.Author);
    sheet->Config()->SetCreatorOstrelID(arg.AuthorID);
    const QString folder = work.filePath(QStringLiteral("sheet%1/").arg(n));
    QDir().mkpath(folder);
    sheet->LoadArchive(arg.Archive, folder);
    for (const QString& line : sheet->LoadReport()) Err(QStringLiteral("%1: %2").arg(arg.Archive, line));
    loaded.push_back(sheet);
  }
  TMarkupTable table;
  table.Build(loaded);

  int status = 0;
  const auto report = [&](const QString& AOut, const TExportResult& AResult) {
    if (!AResult.Ok) {
      Err(QStringLiteral("cannot write %1: %2").arg(AOut, AResult.Error));
      status = 1;
    }
  };
  if (!csv.isEmpty()) report(csv, WriteMarkupCsv(table.Rows(), csv, Progress(QStringLiteral("CSV"))));
  if (!png.isEmpty() || !pdf.isEmpty()) {
    const QImage image = RenderPanelImage(panel);
    if (!png.isEmpty()) report(png, WriteImagePng(NumberedImage(image, table.Rows()), png));
    if (!pdf.isEmpty()) {
      TExportTitle title;
      title.Project = QFileInfo(pictureFile).completeBaseName();
      title.ExportedAt = QDateTime::currentDateTime();
      title.ExportedBy = qEnvironmentVariable("USER");
      for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) title.Sheets << it->Name;
      report(pdf, WriteMarkupPdf(image, table.Rows(), pdf, title, Progress(QStringLiteral("PDF"))));
    }
  }
  return status;
}

}  // namespace sketra::cli
