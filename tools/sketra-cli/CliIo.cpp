#include "tools/sketra-cli/CliIo.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/core/SystemText.h"

namespace sketra::cli {

QStringList DecodeArguments(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << DecodeSystemText(QByteArray(argv[i]));
  return args;
}

QString ReadStandardInput() {
  std::string data{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  return DecodeSystemText(QByteArray::fromStdString(data));
}

void Out(const QString& text) {
  const QByteArray bytes = EncodeSystemText(text);
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

void Err(const QString& line) {
  const QByteArray bytes = EncodeSystemText(line) + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

}  // namespace sketra::cli
