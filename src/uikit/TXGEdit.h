#ifndef SKETRA_UIKIT_TXGEDIT_H_
#define SKETRA_UIKIT_TXGEDIT_H_

#include "uikit/TXGBaseCustomControl.h"

class QLineEdit;

// Framed single-line edit: a borderless line edit (selection, clipboard, input methods, maximum
// length) inside the skinned frame, with an optional button icon at the right end.
class TXGEdit : public TXGBaseCustomControl {
 public:
  explicit TXGEdit(QWidget* parent = nullptr);

  QString Text() const;
  void SetText(const QString& AValue);
  int MaxLength() const;
  void SetMaxLength(int AValue);  // 0 = no limit
  bool IsPassWord() const { return FIsPassWord; }
  void SetIsPassWord(bool AValue);
  bool IsReadOnly() const;
  void SetIsReadOnly(bool AValue);
  QString TextHint() const;
  void SetTextHint(const QString& AValue);
  int SelStart() const;
  void SetSelStart(int AValue);
  int SelLength() const;
  void SetSelLength(int AValue);
  bool EditorFocused() const;
  QLineEdit* Editor() const { return FEdit; }

  XG_PROPERTY(int, LeftOffSet, 4);
  XG_PROPERTY(int, RightOffSet, 4);
  XG_PROPERTY(bool, IsShowIcon, false);
  XG_PROPERTY(QImage, DefaultIcon, QImage());
  XG_PROPERTY(QImage, HotIcon, QImage());

 public:
  std::function<void(QWidget*)> OnChange;
  // The inner edit's key and mouse events, passed on with this control as the sender; a key handler
  // that returns true swallows the key.
  std::function<bool(QWidget* Sender, QKeyEvent* AKey)> OnKeyDown;
  std::function<void(QWidget* Sender, QKeyEvent* AKey)> OnKeyUp;
  std::function<void(QWidget* Sender, QMouseEvent* AEvent)> OnMouseDown;
  std::function<void(QWidget* Sender)> OnMouseEnter;
  std::function<void(QWidget*)> OnButtonClick;
  // The button area (empty without a button picture); the whole control while the editor is hidden.
  QRect ButtonRect() const;

 protected:
  void DrawContent(QPainter& p) override;
  void AdjustLayout() override;
  virtual void DoButtonClick();
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

  QLineEdit* FEdit;
  bool FIsPassWord = false;
  bool FOverButton = false;
};

#endif  // SKETRA_UIKIT_TXGEDIT_H_
