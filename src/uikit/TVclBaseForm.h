#ifndef SKETRA_UIKIT_TVCLBASEFORM_H_
#define SKETRA_UIKIT_TVCLBASEFORM_H_

#include <QWidget>

#include "uikit/TXGGroupBox.h"
#include "uikit/XGFormHitTest.h"

class QEventLoop;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Borderless skinned window: draws its own frame, resizes by its 4-pixel edges, has rounded corners
// and runs DoInitFormFinish once, after creation has finished and the window is on screen.
class TVclBaseForm : public QWidget {
 public:
  explicit TVclBaseForm(QWidget* parent = nullptr);
  ~TVclBaseForm() override;

  TXGGroupBox* Host() const { return FHost; }
  QColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(const QColor& c);
  QColor BkGroundColor() const { return FBkGroundColor; }
  void SetBkGroundColor(const QColor& c);
  bool IsMinToTray() const { return FIsMinToTray; }
  void SetIsMinToTray(bool b) { FIsMinToTray = b; }
  int CaptionHeight() { return GetCaptionHeight(); }
  bool InitFormFinish() const { return FInitFormFinish; }

  virtual bool IsResizable() { return false; }
  virtual int GetCaptionHeight() { return 0; }
  virtual bool IsDesktopParented() { return false; }
  virtual bool IsTitleOffset() { return false; }
  // Bit 2: minimise button, bit 4: maximise button, bit 8: report button (close is always there).
  virtual int GetWindowButtons() { return 1; }
  virtual bool ExecuteMenuKey(int /*AKey*/) { return false; }
  virtual void DoMinimize();
  virtual void DoMaximizeToggle();
  virtual void DoInitFormFinish();
  virtual void DoDestroyHook() {}
  virtual void Restore();
  virtual void ExcuteDropFiles(const QStringList& /*AFiles*/) {}

  // Answer for a point in client coordinates.
  TXGFormHit HitTest(const QPoint& p) {
    return XGFormHitTest(p.x(), p.y(), width(), height(), IsResizable());
  }

  // Modal run: returns the result set by the form's buttons (mrNone when closed otherwise).
  int ShowModal();
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int r);

 protected:
  void ApplyRoundRegion();
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // Once, before the first show: what depends on the overridable answers above.
  virtual void ApplyFormStyle() {}
  void RunInitFormFinish();
  void SetEdgeCursor(Qt::CursorShape AShape);
  // Starts resizing by the given edges after a press at a global position; true when a drag started.
  virtual bool StartEdgeResize(TXGFormHit AHit, const QPoint& AGlobal);

  TXGGroupBox* FHost;
  QColor FBorderColor;
  QColor FBkGroundColor = Qt::white;
  bool FIsMinToTray = false;
  bool FInitFormFinish = false;
  bool FInitPosted = false;
  bool FStyleApplied = false;
  int FModalResult = mrNone;
  QEventLoop* FModalLoop = nullptr;
  bool FEdgeCursor = false;
};

#endif  // SKETRA_UIKIT_TVCLBASEFORM_H_
