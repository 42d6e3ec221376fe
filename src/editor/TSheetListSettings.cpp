// The per-project settings files: the sheet order, visibility and selected row of the sheet list,
// and the list panel's height.
#include "editor/TSheetListSettings.h"

#include "canvas/T2DDrawPanel.h"
#include "cloud/TSketraCloud.h"
#include "editor/TIniFile.h"
#include "host/TConfigPath.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"

namespace {

// Setting lists are ";"-separated; what does not read as an integer is left out, so a broken entry
// can neither crash the load nor stand for another sheet.
std::vector<qint64> ReadNumberList(const QString& AText) {
  std::vector<qint64> out;
  for (const QString& part : AText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 value = part.trimmed().toLongLong(&ok);
    if (ok) out.push_back(value);
  }
  return out;
}

}  // namespace

TSheetListSettings::TSheetListSettings(T2DDrawPanel& ADrawPanel, TSketraCloud& ACloud,
                                       const TRspDownPaperProject& AProjectInfo,
                                       TSheetListSettingsHost& AHost)
    : FDrawPanel(ADrawPanel), FCloud(ACloud), FProjectInfo(AProjectInfo), FHost(AHost) {}

QString TSheetListSettings::PaperIniFile() const {
  return TConfigPath::Instance().ProjectPath(CloudUserID(), FCloud.ProjectID()) + QStringLiteral("paper.ini");
}

QString TSheetListSettings::ProjectIniFile() const {
  return TConfigPath::Instance().ProjectPath(CloudUserID(), FCloud.ProjectID()) +
         QStringLiteral("%1.ini").arg(FProjectInfo.ProjectID());
}

TIniFile TSheetListSettings::ProjectIni() const {
  return TIniFile(ProjectIniFile());
}

void TSheetListSettings::LoadPaperListSort() {
  const std::vector<qint64> ids =
      ReadNumberList(ProjectIni().ReadString(QStringLiteral("PaperListSort"), QStringLiteral("Values"), {}));
  bool moved = false;
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
    const TPaperLayerList& list = FDrawPanel.PaperLayerList();
    for (int i = 0; i < list.Count(); ++i) {
      if (list[i]->Config()->PaperID() == *id) {
        FDrawPanel.MovePaperLayer(i, 0);
        moved = true;
      }
    }
  }
  if (moved) FDrawPanel.RepaintView();
}

void TSheetListSettings::LoadPaperListVisible() {
  const QStringList values = ProjectIni()
                                 .ReadString(QStringLiteral("PaperListVisible"), QStringLiteral("Values"), {})
                                 .split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const TPaperLayerList& list = FDrawPanel.PaperLayerList();
  for (int i = 0; i < values.size() && i < list.Count(); ++i) {
    bool ok = false;
    const qint64 value = values[i].trimmed().toLongLong(&ok);
    // A broken entry leaves the sheet as the service described it.
    if (ok) list[i]->SetVisible(value != 0);
  }
}

void TSheetListSettings::LoadPaperListCur() {
  const TIniFile ini = ProjectIni();
  // No stored value holds a line break: this default tells a missing row from a broken one.
  const QString missing = QStringLiteral("\n");
  const bool stored =
      ini.ReadString(QStringLiteral("PaperListCur"), QStringLiteral("Values"), missing) != missing;
  const qint64 row = ini.ReadInteger(QStringLiteral("PaperListCur"), QStringLiteral("Values"), 0);
  const TPaperLayerList& list = FDrawPanel.PaperLayerList();
  if (!stored)
    FHost.SetLastIndex(OwnTopRow());
  else
    FHost.SetLastIndex(row >= 0 && row < list.Count() ? static_cast<int>(row) : 0);
  if (list.Count() == 0) return;
  TSketraLayer* sheet = list[list.Count() - 1 - FHost.LastIndex()];
  FHost.SelectPaperLayer(sheet, sheet->Visible());
  FHost.UpdateTipInfo(FHost.CurrentSheet());
}

int TSheetListSettings::OwnTopRow() const {
  // Nothing stored yet: the user starts on a sheet they can draw on, rather than on whichever sheet
  // lies on top. A hidden sheet would give way to a visible one as it is made current.
  const int rows = FDrawPanel.PaperLayerList().Count();
  for (int row = 0; row < rows; ++row) {
    const TSketraLayer* sheet = FHost.PaperOfRow(row);
    if (sheet->CanEdit() && sheet->Visible()) return row;
  }
  return 0;
}

void TSheetListSettings::SavePaperListSort() {
  const TPaperLayerList& list = FDrawPanel.PaperLayerList();
  if (list.Count() == 0) return;
  QStringList ids;
  for (const TSketraLayer* sheet : list) ids << QString::number(sheet->Config()->PaperID());
  TIniFile ini = ProjectIni();
  ini.WriteString(QStringLiteral("PaperListSort"), QStringLiteral("Values"), ids.join(QLatin1Char(';')));
  // The stored row names a sheet by its place in this order, so it is written with it: a reorder
  // moves the selected sheet to another row.
  ini.WriteString(QStringLiteral("PaperListCur"), QStringLiteral("Values"),
                  QString::number(FHost.LastIndex()));
  ini.UpdateFile();
}

void TSheetListSettings::SavePaperListVisible() {
  const TPaperLayerList& list = FDrawPanel.PaperLayerList();
  if (list.Count() == 0) return;
  QStringList values;
  for (const TSketraLayer* sheet : list)
    values << (sheet->Visible() ? QStringLiteral("1") : QStringLiteral("0"));
  TIniFile ini = ProjectIni();
  ini.WriteString(QStringLiteral("PaperListVisible"), QStringLiteral("Values"),
                  values.join(QLatin1Char(';')));
  ini.UpdateFile();
}

void TSheetListSettings::SavePaperListCur() {
  TIniFile ini = ProjectIni();
  ini.WriteString(QStringLiteral("PaperListCur"), QStringLiteral("Values"),
                  QString::number(FHost.LastIndex()));
  ini.UpdateFile();
}

void TSheetListSettings::SavePaperBoxHeight() {
  // Nothing to remember for a project that never loaded.
  if (FProjectInfo.ProjectID() <= 0) return;
  TIniFile ini(PaperIniFile());
  ini.WriteString(QStringLiteral("PaperBox"), QStringLiteral("Height"),
                  QString::number(FHost.PaperBoxHeight()));
  ini.UpdateFile();
}

qint32 TSheetListSettings::CloudUserID() const {
  return FCloud.UserSignInfo().MyOstrelID;
}
