#pragma once

#include <QString>
#include <optional>

class T2DDrawObjectItem;
class TSketraLayer;

// What placing a new item needs of the panel it places on: the sheet to place on, the project
// folder, the open-picture dialog, a word to the user, and someone to take the placed item.
class TItemPlacementHostIntf {
 public:
  virtual ~TItemPlacementHostIntf() = default;

  // The sheet new items go on (the current one), or none.
  virtual TSketraLayer* PlacementSheet() const = 0;
  // Whether the sheet is still one of the panel's: a dialog's own event loop may have removed it.
  virtual bool HoldsSheet(const TSketraLayer* ASheet) const = 0;
  // The project folder of the signed-in user and the open project, ending with a separator.
  virtual QString ProjectPath() const = 0;
  // Runs the open-picture dialog: the chosen file, empty when cancelled; none when there is no
  // dialog to run.
  virtual std::optional<QString> ChoosePicture() = 0;
  // A message for the user.
  virtual void PlacementNotice(const QString& AText) = 0;
  // A short word for the tip line (files dropped that are no picture).
  virtual void PlacementTip(const QString& AText) = 0;
  // A dropped picture file is about to be placed.
  virtual void PictureDropped(const QString& AFileName) = 0;
  // A new item lies on the sheet: the host selects it and takes it as the user's change.
  virtual void ItemPlaced(TSketraLayer& ASheet, T2DDrawObjectItem* AItem) = 0;
};
