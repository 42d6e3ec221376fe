#ifndef SKETRA_UIKIT_TXGPOPUPCONTROL_H_
#define SKETRA_UIKIT_TXGPOPUPCONTROL_H_

#include <QWidget>

// Top-most pop-up window that is shown without taking activation and never takes it on a click.
class TXGPopUpControl : public QWidget {
 public:
  explicit TXGPopUpControl(QWidget* parent = nullptr);
};

#endif  // SKETRA_UIKIT_TXGPOPUPCONTROL_H_
