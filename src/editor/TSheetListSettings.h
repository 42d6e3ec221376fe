#pragma once

#include <QString>

class T2DDrawPanel;
class TIniFile;
class TRspDownPaperProject;
class TSketraCloud;
class TSketraLayer;

// What the settings need of the sheet list that owns them and of the window around it.
class TSheetListSettingsHost {
 public:
  virtual ~TSheetListSettingsHost() = default;

  // The sheet list's selected row as it is kept between its rebuilds.
  virtual int LastIndex() const = 0;
  virtual void SetLastIndex(int AValue) = 0;
  // The sheet shown in a row (row 0 is the top sheet), null outside the list.
  virtual TSketraLayer* PaperOfRow(int ARow) const = 0;
  virtual void SelectPaperLayer(TSketraLayer* ASheet, bool AVisible) = 0;
  virtual void UpdateTipInfo(TSketraLayer* ASheet) = 0;
  virtual TSketraLayer* CurrentSheet() const = 0;
  // The list panel's height, to be kept.
  virtual int PaperBoxHeight() const = 0;
};

// The per-project settings of the sheet list ("paper.ini" and "<project id>.ini" in the project
// folder): the sheet order, visibility and selected row, and the list panel's height.
class TSheetListSettings {
 public:
  TSheetListSettings(T2DDrawPanel& ADrawPanel, TSketraCloud& ACloud, const TRspDownPaperProject& AProjectInfo,
                     TSheetListSettingsHost& AHost);

  QString PaperIniFile() const;
  QString ProjectIniFile() const;
  // Applies the stored sheet order, visibility and selected row to the sheets; entries that are not
  // numbers are skipped.
  void LoadPaperListSort();
  void LoadPaperListVisible();
  void LoadPaperListCur();
  // The row first chosen when nothing is stored: the user's own top visible sheet; row 0 when the
  // user has none.
  int OwnTopRow() const;
  // Write the same values; the two lists only when there is a sheet. The order is written with
  // the selected row, which it moves.
  void SavePaperListSort();
  void SavePaperListVisible();
  void SavePaperListCur();
  void SavePaperBoxHeight();

 private:
  TIniFile ProjectIni() const;
  qint32 CloudUserID() const;

  T2DDrawPanel& FDrawPanel;
  TSketraCloud& FCloud;
  const TRspDownPaperProject& FProjectInfo;
  TSheetListSettingsHost& FHost;
};
