#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A settings file of sections and "key=value" lines, as the per-project files are written by this
// program and by peers on other systems. Names match without regard to case; lines that are neither
// a section nor a key (comments, blank or broken lines) are kept as they are. Text is read as UTF-8,
// or GB18030 when it is not valid UTF-8, and written as UTF-8.
class TIniFile {
 public:
  // Reads the file if it exists; a missing or unreadable file reads as empty, and so does anything
  // but a plain file in its place (a link, a FIFO, a folder), which is never followed or waited on.
  explicit TIniFile(const QString& AFileName);

  const QString& FileName() const { return FFileName; }
  QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const;
  // The value as a decimal integer; ADefault when the key is missing or its value is not one.
  qint64 ReadInteger(const QString& ASection, const QString& AKey, qint64 ADefault) const;
  void WriteString(const QString& ASection, const QString& AKey, const QString& AValue);
  // Writes the file as a whole (never half written), replacing whatever holds its name (a link is
  // replaced, not written through); false, logged, when it cannot be written.
  bool UpdateFile() const;

 private:
  struct TLine {
    QString Text;     // the line as read or written
    QString Section;  // for a section header, its name
    QString Key;      // for a key line, its name (the value follows the first '=')
  };
  int FindSection(const QString& ASection) const;
  int FindKey(const QString& ASection, const QString& AKey) const;

  QString FFileName;
  std::vector<TLine> FLines;
};
