#pragma once

#include <QString>

// The base picture's file: what its content is, whatever its name says.
namespace sketra::canvas {

// The suffix (".gif", ".bmp", ".png", ".jpg" or the file's own ".jpeg"/".jpg") that the first two bytes
// of the file show; empty when the content is no known picture type or cannot be read, or when the
// name holds anything but a plain file.
QString ContentPictureSuffix(const QString& AFileName);

// Renames the file to carry ASuffix (replacing a file of that name) unless it already does; the
// resulting name, or the old one when the rename failed.
QString RenameToPictureSuffix(const QString& AFileName, const QString& ASuffix);

}  // namespace sketra::canvas
