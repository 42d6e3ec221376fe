#include "editor/TIniFile.h"

#include <QDebug>

#include "platform/core/SafeFile.h"
#include "platform/core/SystemText.h"

namespace {

// Far above anything this program writes (a few numbers per sheet).
constexpr qint64 kMaxIniBytes = 4 * 1024 * 1024;

}  // namespace

TIniFile::TIniFile(const QString& AFileName) : FFileName(AFileName) {
  QString why;
  bool missing = false;
  const std::optional<QByteArray> data = sketra::ReadRegularFile(AFileName, kMaxIniBytes, &why, &missing);
  if (!data) {
    if (!missing) qWarning().noquote() << "settings file not read:" << why;
    return;
  }
  const QString text = sketra::DecodeSystemText(*data);
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    TLine entry{line, QString(), QString()};
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      entry.Section = trimmed.mid(1, trimmed.size() - 2).trimmed();
    } else if (!trimmed.startsWith(QLatin1Char(';')) && trimmed.contains(QLatin1Char('='))) {
      entry.Key = trimmed.left(trimmed.indexOf(QLatin1Char('='))).trimmed();
    }
    FLines.push_back(entry);
  }
  // The split leaves an empty last line for a file that ends with a line break.
  while (!FLines.empty() && FLines.back().Text.isEmpty()) FLines.pop_back();
}

int TIniFile::FindSection(const QString& ASection) const {
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (!FLines[i].Section.isEmpty() && FLines[i].Section.compare(ASection, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

int TIniFile::FindKey(const QString& ASection, const QString& AKey) const {
  const int section = FindSection(ASection);
  if (section < 0) return -1;
  for (size_t i = static_cast<size_t>(section) + 1; i < FLines.size(); ++i) {
    if (!FLines[i].Section.isEmpty()) break;
    if (!FLines[i].Key.isEmpty() && FLines[i].Key.compare(AKey, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

QString TIniFile::ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const {
  const int i = FindKey(ASection, AKey);
  if (i < 0) return ADefault;
  const QString& text = FLines[static_cast<size_t>(i)].Text;
  return text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
}

qint64 TIniFile::ReadInteger(const QString& ASection, const QString& AKey, qint64 ADefault) const {
  bool ok = false;
  const qint64 value = ReadString(ASection, AKey, QString()).toLongLong(&ok);
  return ok ? value : ADefault;
}

void TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue) {
  // A line break in a value would start a new key.
  QString value = AValue;
  value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const TLine line{AKey + QLatin1Char('=') + value, QString(), AKey};
  const int key = FindKey(ASection, AKey);
  if (key >= 0) {
    FLines[static_cast<size_t>(key)] = line;
    return;
  }
  int section = FindSection(ASection);
  if (section < 0) {
    if (!FLines.empty() && !FLines.back().Text.trimmed().isEmpty()) FLines.push_back(TLine{});
    FLines.push_back(TLine{QLatin1Char('[') + ASection + QLatin1Char(']'), ASection, QString()});
    FLines.push_back(line);
    return;
  }
  // After the section's last key, before the blank lines that separate it from the next one.
  size_t at = static_cast<size_t>(section) + 1;
  for (size_t i = at; i < FLines.size() && FLines[i].Section.isEmpty(); ++i) {
    if (!FLines[i].Text.trimmed().isEmpty()) at = i + 1;
  }
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

bool TIniFile::UpdateFile() const {
  QString text;
  for (const TLine& line : FLines) text += line.Text + QLatin1Char('\n');
  QString why;
  if (!sketra::WriteFileReplacing(FFileName, sketra::EncodeSystemText(text), &why)) {
    qWarning().noquote() << "settings file not written:" << why;
    return false;
  }
  return true;
}
