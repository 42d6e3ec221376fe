#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

enum TPlayMode { pm_None, pm_Enter, pm_Leave };

// The floating start button over the editor's top-left corner: a 50 x 50 borderless, per-pixel
// translucent tool window that plays a short animation while the mouse is over it and opens the
// editor's system menu when clicked. It cannot be closed on its own (Alt+F4 does nothing): the
// editor frees it.
class TStartButton : public QWidget {
 public:
  // AParent: the editor window. AFramePath: the folder of the five frames "系统菜单动效1.png" to
  // "系统菜单动效5.png" (empty: the skin's editor images); frames that do not load are skipped.
  explicit TStartButton(QWidget* AParent = nullptr, const QString& AFramePath = QString());
  ~TStartButton() override;

  // The click; the editor pops its system menu up at MenuPoint().
  std::function<void(TStartButton* Sender)> OnClick;
  // Screen point of the button's left edge at its bottom edge.
  QPoint MenuPoint() const;

  int PictureIndex() const { return FPictureIndex; }
  int PictureCount() const { return static_cast<int>(FPictureList.size()); }
  TPlayMode PlayMode() const { return FPlayMode; }
  bool IsMouseEnter() const { return FIsMouseEnter; }
  bool IsPlaying() const { return FPlayTimer.isActive(); }
  // One animation step, as the 150 ms timer takes it.
  void PlayStep();
  // The composed picture: the background (alpha 1, so every pixel takes clicks) with the current frame
  // centred on it.
  QImage Compose() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool FIsInit = false;
  bool FIsMouseEnter = false;
  bool FMouseDown = false;
  TPlayMode FPlayMode = pm_None;
  QTimer FPlayTimer;
  int FPictureIndex = 0;
  std::vector<QImage> FPictureList;
};
