#pragma once

#include <QByteArray>
#include <QString>

// Writes the whole of AData to AFileName through a temporary file renamed into place, so that a
// reader never sees half a file and a failed write leaves the old one. A link in its place is
// replaced, never written through.
bool WriteFileAtomically(const QString& AFileName, const QByteArray& AData);
