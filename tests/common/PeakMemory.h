#pragma once

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

// The process's peak resident memory, as the kernel counts it (VmHWM), which can be set back to the
// present so that a test measures the peak of one step only.
namespace peak_memory {

inline qint64 PeakKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

// True when the peak now stands at the present resident size.
inline bool ResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace peak_memory
