#pragma once

#include <QString>

// Percent-encoding of parameter values: the UTF-8 bytes of the text, with every byte outside the
// unreserved set (A-Z a-z 0-9 - . _ ~) written as %XX in upper-case hexadecimal.
QString XGHTTPEncode(const QString& ASource);

// The reverse: %XX sequences become bytes, the bytes are read as UTF-8. A "%" that is not followed by
// two hexadecimal digits is kept as it stands; "+" stays "+".
QString XGHTTPDecode(const QString& ASource);
