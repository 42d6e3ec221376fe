#ifndef SKETRA_UIKIT_THINTCONTROL_H_
#define SKETRA_UIKIT_THINTCONTROL_H_

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <memory>

class QLabel;

// Shows a hint window with a text at a screen point for a limited time.
class THintControl : public QObject {
 public:
  explicit THintControl(QObject* parent = nullptr);
  ~THintControl() override;

  // An empty text hides the hint; the same text while it is shown changes nothing (the hide timer is
  // not restarted).
  void ShowHint(const QString& AHint, const QPoint& APos, int AHintHidePause, int AHintWidth);
  void HideHint();
  bool IsVisible() const;
  QString Text() const;
  int RemainingTime() const { return FTimer.remainingTime(); }

 private:
  std::unique_ptr<QLabel> FHintWindow;
  QTimer FTimer;
};

#endif  // SKETRA_UIKIT_THINTCONTROL_H_
