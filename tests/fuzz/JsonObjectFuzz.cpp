// The JSON reader and the object mapping: the first byte chooses one of the registered classes, the
// rest is the text read into a new object of it. Whatever the reader accepts, the writer must write,
// and what the writer writes must read back to the same text.
#include <QStringList>
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "persistence/ObjectMapper.h"
#include "persistence/TClassRegistry.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonWriter.h"

namespace {

QStringList& Classes() {
  static QStringList classes;
  return classes;
}

// A second read of what the writer made must be accepted and give the same text.
void CheckRoundTrip(const QString& AClass, const QString& AWritten) {
  std::unique_ptr<TBaseObject> again;
  try {
    if (!ReadJsonToObject(AClass, AWritten, again).Ok()) {
      qFatal("the reader refuses what the writer made of a %s: %s", qPrintable(AClass), qPrintable(AWritten));
    }
  } catch (const EJsonToObjectError& e) {
    qFatal("the reader fails on what the writer made of a %s: %s", qPrintable(AClass),
           qPrintable(e.Detail()));
  }
  const QString rewritten = ObjectToJson(again.get());
  if (rewritten != AWritten) {
    qFatal("a %s does not read back as written:\n%s\n%s", qPrintable(AClass), qPrintable(AWritten),
           qPrintable(rewritten));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  sketra::fuzz::InitHarness(argc, argv);
  Classes() = TClassRegistry::Instance().ClassNames();
  if (Classes().isEmpty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const QString& className = Classes()[data[0] % Classes().size()];
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

  // The bare reader: what it parses, the writer writes, and that parses to the same text again.
  if (const auto parsed = sketra::json::Parse(text)) {
    const QString written = sketra::json::Write(*parsed.Value);
    const auto again = sketra::json::Parse(written);
    if (!again || sketra::json::Write(*again.Value) != written) {
      qFatal("a JSON value does not read back as written: %s", qPrintable(written));
    }
  }

  std::unique_ptr<TBaseObject> object;
  try {
    if (!ReadJsonToObject(className, text, object).Ok()) return 0;
  } catch (const EJsonToObjectError&) {
    // The mapping's own refusal: the object is freed, nothing else to check.
    return 0;
  }
  if (object == nullptr) qFatal("the reader accepted a %s but made no object", qPrintable(className));
  CheckRoundTrip(className, ObjectToJson(object.get()));
  return 0;
}
