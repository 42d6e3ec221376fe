#pragma once

#include <QString>
#include <optional>

// The MD5 digest of a whole file as 32 lower-case hexadecimal digits; nullopt when it cannot be read.
std::optional<QString> TryFileMD5(const QString& AFileName);

// As above, with an empty text for a file that cannot be read.
QString GetFileMD5(const QString& AFileName);
