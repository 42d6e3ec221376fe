#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "voice/MicLevel.h"
#include "voice/ui/TFrmMicSetting.h"
#include "voice/ui/TPaintBox.h"

// The microphone dialog shown modally right now, or none.
inline TFrmMicSetting* OpenDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<TFrmMicSetting*>(w); d != nullptr && d->isVisible()) return d;
  return nullptr;
}

// How many meter cells show the lit half of the picture, sampled in the middle of each cell.
inline int LitCells(TFrmMicSetting& ADialog) {
  const QImage shot = ADialog.PaintBox()->grab().toImage();
  const QRgb lit = ADialog.IntensityImage().pixel(2, 9);
  int cells = 0;
  for (int i = 0; i < sketra::voice::kMeterCells; ++i) {
    const QRgb p = shot.pixel(i * sketra::voice::kMeterCellWidth + 2, 9);
    if (qAbs(qRed(p) - qRed(lit)) < 8 && qAbs(qGreen(p) - qGreen(lit)) < 8 && qAbs(qBlue(p) - qBlue(lit)) < 8)
      ++cells;
  }
  return cells;
}
