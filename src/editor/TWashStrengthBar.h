#pragma once

#include <QWidget>
#include <functional>

// A small slider for how strongly the sheets' washes show, 0 to 100 %, with its value written beside
// the track. A press or a drag on the track sets the value where the pointer is; the wheel and the
// arrow keys step it by 5.
class TWashStrengthBar : public QWidget {
 public:
  explicit TWashStrengthBar(QWidget* AParent = nullptr);

  int Value() const { return FValue; }
  // Sets the value (clamped to 0..100) without raising OnChange.
  void SetValue(int AValue);
  // The value the pointer at AX (the bar's own coordinates) stands for.
  int ValueAt(int AX) const;
  // The track's extent in the bar's coordinates: AX of 0 % and of 100 %.
  int TrackLeft() const;
  int TrackRight() const;

  // The user changed the value (every step of a drag).
  std::function<void(int AValue)> OnChange;
  // The user let go of it: the value to keep.
  std::function<void(int AValue)> OnChanged;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ChangeTo(int AValue, bool AFinal);

  int FValue = 100;
  bool FDragging = false;
};
