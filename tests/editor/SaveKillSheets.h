#pragma once

// What the kill test saves and how it recognises it afterwards: two versions of one sheet (items
// and ink) and of the list settings, shared by the program that is killed and the test that checks
// what it left.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DPictureItem.h"
#include "editor/TIniFile.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSketraLayer.h"

namespace savekill {

constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 600;
constexpr int kItems = 100;

// A plain picture of the project's size for the draw panel.
inline bool WriteBasePicture(const QString& AFileName) {
  QImage image(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
  image.fill(0xFFFFFFFFu);
  return image.save(AFileName, "PNG");
}

// The picture each version shows, beside the base picture: its content differs between versions.
inline QString PictureFile(const QString& ABasePicture, int AVersion) {
  return QFileInfo(ABasePicture).dir().filePath(QStringLiteral("photo%1.png").arg(AVersion));
}

inline bool WritePictures(const QString& ABasePicture) {
  for (int v = 0; v < 2; ++v) {
    QImage image(240, 160, QImage::Format_ARGB32);
    image.fill(v == 0 ? 0xFF40A0E0u : 0xFFE0A040u);
    if (!image.save(PictureFile(ABasePicture, v), "PNG")) return false;
  }
  return true;
}

// Version 0 or 1 of the sheet: kItems shapes of four kinds in different places and colours, a
// picture, and ink in bands that differ between the versions.
inline void BuildSheet(TSketraLayer* ASheet, int AVersion, const QString& ABasePicture) {
  static const T2DDrawStyte kKinds[] = {DS_Rectangle, DS_Ellipse, DS_RoundRect, DS_CloudRect};
  for (int i = 0; i < kItems; ++i) {
    T2DDrawObjectItem* item = ASheet->CreateDrawObject(kKinds[(i + AVersion) % 4]);
    const TFloat x = static_cast<TFloat>(5 + (i * 37 + AVersion * 11) % 700);
    const TFloat y = static_cast<TFloat>(5 + (i * 53 + AVersion * 29) % 500);
    item->SetLocation(TFloatRect{x, y, x + static_cast<TFloat>(20 + i % 40),
                                 y + static_cast<TFloat>(15 + (i + AVersion) % 30)});
    item->SetPenColor(AVersion == 0 ? QStringLiteral("4294901760") : QStringLiteral("4278190335"));
  }
  auto* photo = static_cast<T2DPictureItem*>(ASheet->CreateDrawObject(DS_Picture));
  photo->SetLocation(TFloatRect{300, 200, 540, 360});
  photo->SetFileName(PictureFile(ABasePicture, AVersion));
  TInkLayer* tile = ASheet->CreateLineLayer(0, 0);
  std::vector<quint32> row(static_cast<size_t>(tile->Width()), 0u);
  for (int y = 0; y < kPictureHeight; y += 3) {
    std::fill(row.begin(), row.end(), 0u);
    const int start = (y * 7 + AVersion * 150) % 600;
    for (int x = start; x < start + 180 && x < tile->Width(); ++x)
      row[static_cast<size_t>(x)] = AVersion == 0 ? 0xFFFF0000u : 0xFF0000FFu;
    tile->WriteRow(y, row.data());
  }
  ASheet->SetModified(true);
}

// The sheet's content as text: every item's JSON in order and a digest of every ink tile.
inline QString Signature(const TSketraLayer& ASheet) {
  QStringList parts;
  for (int i = 0; i < ASheet.DrawObjectList().Count(); ++i)
    parts << ASheet.DrawObjectList()[i]->GetJsonString();
  for (int t = 0; t < ASheet.LineLayerCount(); ++t) {
    const TInkLayer* tile = ASheet.LineLayer(t);
    if (tile == nullptr || !tile->AnyInk()) continue;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    std::vector<quint32> row(static_cast<size_t>(tile->Width()));
    for (int y = 0; y < tile->Height(); ++y) {
      tile->ReadRow(y, row.data());
      hash.addData(QByteArrayView(reinterpret_cast<const char*>(row.data()),
                                  static_cast<qsizetype>(row.size() * sizeof(quint32))));
    }
    parts << QStringLiteral("tile %1 %2").arg(t).arg(QString::fromLatin1(hash.result().toHex()));
  }
  return parts.join(QLatin1Char('\n'));
}

// The list settings of each version, as the editor writes them: file, section, key, the two values.
struct TIniValue {
  const char* File;  // "paper.ini" or "project" (the "<project id>.ini")
  const char* Section;
  const char* Key;
  const char* Values[2];
};
inline const std::vector<TIniValue>& IniValues() {
  static const std::vector<TIniValue> values = {
      {"project", "PaperListSort", "Values", {"1;2", "2;1"}},
      {"project", "PaperListVisible", "Values", {"1;1", "0;1"}},
      {"project", "PaperListCur", "Values", {"0", "1"}},
      {"paper.ini", "PaperBox", "Height", {"380", "420"}},
  };
  return values;
}

// Writes the settings of AVersion one key at a time, each a whole-file write, as the editor's
// sheet list does after a reorder, a visibility change, a selection and when it closes.
inline void WriteSettings(const QString& AFolder, qint32 AProjectID, int AVersion) {
  for (const TIniValue& v : IniValues()) {
    const QString file = QLatin1String(v.File) == QLatin1String("project")
                             ? AFolder + QStringLiteral("%1.ini").arg(AProjectID)
                             : AFolder + QLatin1String(v.File);
    TIniFile ini(file);
    ini.WriteString(QLatin1String(v.Section), QLatin1String(v.Key), QLatin1String(v.Values[AVersion]));
    ini.UpdateFile();
  }
}

}  // namespace savekill
