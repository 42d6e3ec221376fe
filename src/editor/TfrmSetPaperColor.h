#pragma once

#include <QtGlobal>

#include "uikit/TVclMinDlgForm.h"

class TXGButton;

// Chooses the colour of a new sheet: three picture buttons, yellow, white and blue. A click picks the
// colour and closes; N, Esc and the close button close without a choice.
class TfrmSetPaperColor : public TVclMinDlgForm {
 public:
  explicit TfrmSetPaperColor(QWidget* AOwner = nullptr);

  // The three colours as 32-bit ARGB (alpha 75).
  static constexpr quint32 YellowColor = 0x4BECECAAu;
  static constexpr quint32 WhiteColor = 0x4BFFFFFFu;
  static constexpr quint32 BlueColor = 0x4B54AAECu;

  TXGButton* btnYellow() const { return FBtnYellow; }
  TXGButton* BtnWhite() const { return FBtnWhite; }
  TXGButton* BtnBlue() const { return FBtnBlue; }
  quint32 SelectColor() const { return FSelectColor; }
  bool Cancel() const { return FCancel; }
  void DoInitFormFinish() override;

 protected:
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  TXGButton* MakeButton(int ALeft, const QString& AName, quint32 AColor);

  TXGButton* FBtnYellow;
  TXGButton* FBtnWhite;
  TXGButton* FBtnBlue;
  quint32 FSelectColor = 0;
  bool FCancel = true;
};

// Asks for the colour of a new sheet, modally. False when the user chose none, or when the chooser is
// already open (it is brought to the front instead, and no sheet is to be made).
bool SelectPaperColor(quint32& AColor);
// The chooser while it is open, else null.
TfrmSetPaperColor* PaperColorForm();
