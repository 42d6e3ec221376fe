#pragma once

#include <QString>

#include "uikit/TVclDialogForm.h"

class QLabel;
class TXGEdit;

// The skinned input box: a hint line over one edit box, OK and cancel. Enter in the edit box confirms,
// Esc closes without confirming.
class TVclInputBoxForm : public TVclDialogForm {
 public:
  explicit TVclInputBoxForm(QWidget* AOwner = nullptr);

  // Caption, hint (empty: the edit box moves up), text and maximum length (0: no limit).
  void Setup(const QString& ACaption, const QString& AHint, const QString& AText, int AMaxLength);
  // Beside the editor window (AIsEditor): vertically centred, 15 pixels in from its left edge; over
  // any other owner: centred on it; without an owner: centred on the screen.
  void PlaceOver(QWidget* AOwner, bool AIsEditor);

  bool Confirmed() const { return FConfirmed; }
  QString Text() const;
  QLabel* LbHint() const { return FLbHint; }
  TXGEdit* EdtText() const { return FEdtText; }

  int GetWindowButtons() override { return 1; }
  void BtnOkClick() override;
  bool DialogKeyDown(QKeyEvent* AKey) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QLabel* FLbHint;
  TXGEdit* FEdtText;
  bool FConfirmed = false;
};

// Asks for one line of text. AText is the text shown at first and, when the user confirms, the text
// entered; the result says whether the user confirmed. AOwner: none = the editor window recorded by
// SetDefaultDialogOwner. AMaxLength: the most characters the edit box takes (0: no limit).
bool ShowInputBox(const QString& ACaption, const QString& AHint, QString& AText, QWidget* AOwner = nullptr,
                  int AMaxLength = 0);
