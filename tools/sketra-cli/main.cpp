#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

#include "persistence/TClassRegistry.h"
#include "tools/sketra-cli/ArchiveCommand.h"
#include "tools/sketra-cli/ClassRegistration.h"
#include "tools/sketra-cli/CliIo.h"
#include "tools/sketra-cli/CloudCommand.h"
#include "tools/sketra-cli/ExportCommand.h"
#include "tools/sketra-cli/JsonCommand.h"
#include "tools/sketra-cli/RenderCommand.h"

namespace {

const char* const kUsage =
    "usage: sketra-cli COMMAND ...\n"
    "commands:\n"
    "  json CLASS TEXT    read TEXT (\"-\": standard input) into a new object of the registered\n"
    "                     class CLASS and print its JSON\n"
    "  classes            list the registered classes\n"
    "  cloud OPERATION    call the cloud service (sketra-cli cloud --help)\n"
    "  render --size WxH [--zoom Z] [--background FILE] --item KIND:FILE.json ... --out OUT.png\n"
    "                     draw items (KIND: the item's tool number) into a PNG\n"
    "  render --picture FILE --sheet ARCHIVE.zip[:COLOR] ... --out OUT.png [--zoom Z]\n"
    "                     draw a project picture with its sheets into a PNG\n"
    "  export --picture FILE --sheet ARCHIVE.zip[:COLOR] [--name NAME] [--author NAME[:ID]] ...\n"
    "         [--csv OUT.csv] [--png OUT.png] [--pdf OUT.pdf]\n"
    "                     write a project's markup list as CSV, its picture with the sheets as PNG,\n"
    "                     and both as PDF\n"
    "  archive inspect FILE.zip\n"
    "                     list a sheet archive's entries, items and ink tiles as JSON\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace sketra::cli;
  // Qt notes an unset XDG_RUNTIME_DIR and falls back to a private folder of its own (made 0700 and
  // checked to be the user's). Nothing of this tool keeps anything there, and a user who ran it
  // from a plain shell did nothing wrong: the note is kept off their terminal, and only it.
  QuietMissingRuntimeDir();
  // Drawing text needs the GUI side of Qt; the tool never opens a window, so it runs headless.
  const bool render = argc > 1 && (qstrcmp(argv[1], "render") == 0 || qstrcmp(argv[1], "export") == 0);
  if (render && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QCoreApplication> app =
      render ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  RegisterAllClasses();
  const QStringList args = DecodeArguments(argc, argv).mid(1);
  if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
    Out(QString::fromLatin1(kUsage));
    return args.isEmpty() ? 64 : 0;
  }
  const QString command = args[0];
  if (command == QLatin1String("json")) return RunJsonCommand(args.mid(1));
  if (command == QLatin1String("cloud")) return RunCloudCommand(args.mid(1));
  if (command == QLatin1String("render")) return RunRenderCommand(args.mid(1));
  if (command == QLatin1String("export")) return RunExportCommand(args.mid(1));
  if (command == QLatin1String("archive")) return RunArchiveCommand(args.mid(1));
  if (command == QLatin1String("classes")) {
    Out(TClassRegistry::Instance().ClassNames().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return 0;
  }
  Err(QStringLiteral("sketra-cli: unknown command \"%1\"").arg(command));
  Err(QString::fromLatin1(kUsage).trimmed());
  return 64;
}
