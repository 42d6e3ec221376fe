#ifndef SKETRA_UIKIT_ISCROLLINTF_H_
#define SKETRA_UIKIT_ISCROLLINTF_H_

class QObject;

enum TXGScrollBarStyle { XGVert, XGHorz };

// What a control scrolled by a skinned scroll bar offers it.
class IScrollIntf {
 public:
  virtual ~IScrollIntf() = default;
  // Content length along the bar's axis and the step of one wheel notch.
  virtual void GetScrollRange(int& ATotal, int& AStep, TXGScrollBarStyle AStyle) = 0;
  // The bar moved: show the content at `APercent` (0 to 100).
  virtual void SetScrollPercent(QObject* ASender, double APercent) = 0;
};

#endif  // SKETRA_UIKIT_ISCROLLINTF_H_
