#pragma once

#include <QString>

// What the sheet archive needs of a voice note: stop it, write its sound, and its sound file name.
// The voice item implements it next to its T2DDrawObjectItem base.
class TAudioArchiveIntf {
 public:
  virtual ~TAudioArchiveIntf() = default;
  virtual void StopPlaying() = 0;
  // Writes the recorded sound held in memory; false when there is nothing or it cannot be written.
  virtual bool AudioSaveToFile(const QString& AFileName) = 0;
};
