#pragma once

#include <QString>
#include <vector>

class QProgressBar;
class QWidget;
class T2DDrawPanel;
class TMarkupListPanel;
class TPaintBox32Ex;
class TRspDownPaperProject;
class TSheetHolds;
class TSketraCloud;
struct TExportTitle;

// What the markup list and the exports need from the rest of the window.
class TEditorMarkupHost {
 public:
  virtual ~TEditorMarkupHost() = default;
  virtual void UpdateControl() = 0;
  // Other parts' panels over the drawing view; the list keeps a row it shows out from under them.
  virtual std::vector<QWidget*> ViewOverlays() const = 0;
};

enum class TExportKind { Csv, Png, Pdf };

// The markup list panel in the window, its outline over the view, and the exports of the system menu.
class TEditorMarkup {
 public:
  // AOwner: the window, owner of the boxes; AViewArea: the drawing area the list floats in.
  // ACloud and AProjectInfo name the user and the project in the exports.
  TEditorMarkup(TEditorMarkupHost& AHost, QWidget* AOwner, QWidget& AViewArea, TPaintBox32Ex& APaintBox,
                T2DDrawPanel& APanel, QProgressBar& AGauge, TSheetHolds& AHolds, const TSketraCloud& ACloud,
                const TRspDownPaperProject& AProjectInfo);
  TEditorMarkup(const TEditorMarkup&) = delete;
  TEditorMarkup& operator=(const TEditorMarkup&) = delete;

  // Opens or closes the markup list panel (built on first use).
  void ShowMarkupList(bool AShow);
  bool IsMarkupListShown() const;
  TMarkupListPanel* MarkupList() const { return FMarkupList; }
  // Rebuilds the markup list's rows soon, once however often it is asked before then.
  void MarkupListChanged();
  // Asks for a file (offering the project's name and the date) and writes the export there; a failure
  // is shown in an error box. Exports hold the shown sheets only; hidden ones are left out.
  void ExportMarkupClick(TExportKind AKind);
  // The name the file box offers for an export made now.
  QString SuggestedFileName(TExportKind AKind) const;
  // Writes an export without asking (the menu's work, and tests); false with the reason shown.
  bool ExportMarkup(TExportKind AKind, const QString& AFileName);

 private:
  // The PDF's title block for the sheets as they are now.
  TExportTitle ExportTitle() const;

  TEditorMarkupHost& FHost;
  QWidget* FOwner;
  QWidget& FViewArea;
  TPaintBox32Ex& FPaintBox;
  T2DDrawPanel& FDrawPanel;
  QProgressBar& FGauge;
  TSheetHolds& FHolds;
  const TSketraCloud& FCloud;
  const TRspDownPaperProject& FProjectInfo;
  // Children of the drawing area and of the view, freed with them.
  TMarkupListPanel* FMarkupList = nullptr;
  QWidget* FMarkupOutline = nullptr;
  bool FMarkupRefreshPending = false;
};
