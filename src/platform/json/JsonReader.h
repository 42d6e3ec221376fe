#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "platform/json/TJsonValue.h"

// The lenient reader of the mapping's dialect. It takes the first JSON value of the text and ignores
// whatever follows it; besides standard JSON it accepts what the writer produces: raw control
// characters inside strings, numbers ending in a decimal point, three-digit exponents. It also takes
// a leading plus sign and a missing integer part in numbers ("+1", ".5").
namespace sketra::json {

struct TParseError {
  qsizetype Offset = 0;  // in UTF-16 code units from the start of the text
  QString Message;
};

struct TParseResult {
  std::optional<TJsonValue> Value;
  TParseError Error;
  explicit operator bool() const { return Value.has_value(); }
};

// Nesting deeper than this is refused rather than risking the stack on hostile input.
inline constexpr int kMaxDepth = 512;

TParseResult Parse(QStringView text);

// Characters the reader treats as white space: every code unit up to and including the space, as
// the trimming of the mapping does.
inline bool IsBlank(QChar c) {
  return c.unicode() <= 0x20;
}
QStringView TrimBlanks(QStringView text);

}  // namespace sketra::json
