#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <functional>

#include "platform/audio/AudioDevices.h"

// The capture device number of the private server's pipe source, or -1.
inline int PipeSourceNumber() {
  const QList<QAudioDevice> devices = sketra::audio::WaveInDevices();
  for (int i = 0; i < devices.size(); ++i)
    if (devices[i].id() == "sketra_pipe") return i;
  return -1;
}

// Runs the event loop until ADone holds or the time is up; the sound devices report through it.
inline bool RunUntil(const std::function<bool()>& ADone, int ATimeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!ADone() && t.elapsed() < ATimeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return ADone();
}
