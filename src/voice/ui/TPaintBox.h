#pragma once

#include <QWidget>
#include <functional>

class QPainter;

// A plain drawing surface: every paint goes to OnPaintBuffer.
class TPaintBox : public QWidget {
 public:
  explicit TPaintBox(QWidget* AParent = nullptr);

  std::function<void(QPainter& ABuffer)> OnPaintBuffer;

 protected:
  void paintEvent(QPaintEvent* e) override;
};
