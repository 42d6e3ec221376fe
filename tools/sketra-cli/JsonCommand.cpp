#include "tools/sketra-cli/JsonCommand.h"

#include <memory>

#include "persistence/ObjectMapper.h"
#include "tools/sketra-cli/CliIo.h"

namespace sketra::cli {

int RunJsonCommand(const QStringList& args) {
  if (args.size() != 2) {
    Err(QStringLiteral("usage: sketra-cli json CLASS TEXT   (TEXT - reads standard input)"));
    return 64;
  }
  const QString& className = args[0];
  const QString text = args[1] == QLatin1String("-") ? ReadStandardInput() : args[1];
  std::unique_ptr<TBaseObject> obj;
  try {
    const TJsonReadResult r = ReadJsonToObject(className, text, obj);
    if (!r.Ok()) {
      Err(QStringLiteral("refused: ") + r.Reason);
      return 1;
    }
  } catch (const EJsonToObjectError& e) {
    Err(QString::fromUtf8(e.what()) + QStringLiteral(": ") + e.Detail());
    return 2;
  }
  Out(ObjectToJson(obj.get()) + QLatin1Char('\n'));
  return 0;
}

}  // namespace sketra::cli
