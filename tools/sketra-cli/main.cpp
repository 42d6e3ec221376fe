#include <QCoreApplication>

#include "persistence/TClassRegistry.h"
#include "tools/sketra-cli/ClassRegistration.h"
#include "tools/sketra-cli/CliIo.h"
#include "tools/sketra-cli/CloudCommand.h"
#include "tools/sketra-cli/JsonCommand.h"

namespace {

const char* const kUsage =
    "usage: sketra-cli COMMAND ...\n"
    "commands:\n"
    "  json CLASS TEXT    read TEXT (\"-\": standard input) into a new object of the registered\n"
    "                     class CLASS and print its JSON\n"
    "  classes            list the registered classes\n"
    "  cloud OPERATION    call the cloud service (sketra-cli cloud --help)\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  using namespace sketra::cli;
  RegisterAllClasses();
  const QStringList args = DecodeArguments(argc, argv).mid(1);
  if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
    Out(QString::fromLatin1(kUsage));
    return args.isEmpty() ? 64 : 0;
  }
  const QString command = args[0];
  if (command == QLatin1String("json")) return RunJsonCommand(args.mid(1));
  if (command == QLatin1String("cloud")) return RunCloudCommand(args.mid(1));
  if (command == QLatin1String("classes")) {
    Out(TClassRegistry::Instance().ClassNames().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return 0;
  }
  Err(QStringLiteral("sketra-cli: unknown command \"%1\"").arg(command));
  Err(QString::fromLatin1(kUsage).trimmed());
  return 64;
}
