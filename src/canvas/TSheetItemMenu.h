#pragma once

#include <QStringList>

#include "drawing/TItemPopupMenu.h"
#include "records/SketraEnums.h"

class T2DDrawPanel;
class TSketraLayer;

// Which commands an item's context menu offers; every item of a kind shares its sheet's menu.
enum class TItemMenuKind { Base, Rotate, Edit, Play, Picture };

// One context menu of a sheet's items: its entries, the item it was last opened for, and the
// commands behind the entries. Showing it on screen is the view's job (T2DDrawPanel::OnShowItemMenu);
// the view reports the chosen entry back through Execute.
class TSheetItemMenu : public TItemPopupMenu {
 public:
  TSheetItemMenu(T2DDrawPanel* APanel, TSketraLayer* ASheet, TItemMenuKind AKind);
  // The menu an item of a kind opens.
  static TItemMenuKind KindOf(T2DDrawStyte AStyte);

  TItemMenuKind Kind() const { return FKind; }
  TSketraLayer* Sheet() const { return FSheet; }
  // The item the menu was opened for, or none.
  T2DDrawObjectItem* Tag() const { return FTag; }

  void SetItemTags(T2DDrawObjectItem* AItem) override { FTag = AItem; }
  void PopupAtViewPoint(int X, int Y) override;
  int Count() const override { return static_cast<int>(FCaptions.size()); }
  QString Caption(int AIndex) const override;
  // Whether the entry is offered for the tagged item: "编辑" of a picture only where it can work
  // (the user's own sheet, a picture with a file, a desktop that opens pictures).
  bool Shown(int AIndex) const;
  void SetCaption(int AIndex, const QString& ACaption) override;

  // Runs the command of an entry for the tagged item.
  void Execute(int AIndex);

 private:
  enum class TCommandId { Delete, DefaultAngle, Edit, Play, DefaultSize };
  void Run(TCommandId ACommand);

  T2DDrawPanel* FPanel;
  TSketraLayer* FSheet;
  TItemMenuKind FKind;
  QStringList FCaptions;
  QList<TCommandId> FCommands;
  T2DDrawObjectItem* FTag = nullptr;
};
