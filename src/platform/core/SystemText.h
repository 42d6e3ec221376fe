#pragma once

#include <QByteArray>
#include <QString>

// Text files the program writes use the system code page, which here is UTF-8 without a byte-order
// mark. Files from peers on a Chinese-language system arrive in GB18030, so reading accepts both.
namespace sketra {

// Valid UTF-8 (a leading byte-order mark is dropped) is taken as UTF-8; anything else as GB18030.
QString DecodeSystemText(const QByteArray& bytes);

// UTF-8 without a byte-order mark.
QByteArray EncodeSystemText(const QString& text);

bool IsValidUtf8(const QByteArray& bytes);

}  // namespace sketra
