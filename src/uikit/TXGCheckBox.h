#ifndef SKETRA_UIKIT_TXGCHECKBOX_H_
#define SKETRA_UIKIT_TXGCHECKBOX_H_

#include <QWidget>
#include <functional>

// Check box painted straight on its own surface; a press or the space key toggles it.
class TXGCustomCheckBox : public QWidget {
 public:
  explicit TXGCustomCheckBox(QWidget* parent = nullptr);

  bool Checked() const { return FChecked; }
  void SetChecked(bool AValue);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& AValue);
  std::function<void(QWidget*)> OnClick;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }
  void Toggle();
  void AutoSize();

  bool FChecked = false;
  bool FMouseEnter = false;
  QString FCaption;
};

class TXGCheckBox : public TXGCustomCheckBox {
 public:
  explicit TXGCheckBox(QWidget* parent = nullptr) : TXGCustomCheckBox(parent) {}
};

#endif  // SKETRA_UIKIT_TXGCHECKBOX_H_
