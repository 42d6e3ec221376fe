#pragma once

#include <QString>

#include "platform/json/TJsonValue.h"

// The writer of the mapping's dialect: compact, object members in ascending order of their keys by
// UTF-16 code unit, doubles with 15 significant digits ("100.", "1.5e+020"), and only the quotation
// mark, backslash, solidus and NUL escaped in strings.
namespace sketra::json {

QString Write(const TJsonValue& value);
void AppendTo(QString& out, const TJsonValue& value);

QString FormatDouble(double value);
void AppendEscapedString(QString& out, QStringView text);

// Key order of written objects.
bool KeyLess(const QString& a, const QString& b);

}  // namespace sketra::json
