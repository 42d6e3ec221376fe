#ifndef SKETRA_UIKIT_TXGPANEL_H_
#define SKETRA_UIKIT_TXGPANEL_H_

#include "uikit/TXGBaseCustomControl.h"

// Buffered control that holds child controls.
class TXGBaseContainerControl : public TXGBaseCustomControl {
 public:
  explicit TXGBaseContainerControl(QWidget* parent = nullptr) : TXGBaseCustomControl(parent) {}
};

// Plain square panel.
class TXGPanel : public TXGBaseContainerControl {
 public:
  explicit TXGPanel(QWidget* parent = nullptr) : TXGBaseContainerControl(parent) { FRadius = 0; }
};

#endif  // SKETRA_UIKIT_TXGPANEL_H_
