#pragma once

#include <QString>

// What the sheet needs of a voice note: play or stop it (its menu, undo) and write its sound (the
// archive). The voice item implements it next to its T2DDrawObjectItem base.
class TAudioArchiveIntf {
 public:
  virtual ~TAudioArchiveIntf() = default;
  // What a click on its button does: record, play or stop.
  virtual void OnPlay() = 0;
  virtual void StopPlaying() = 0;
  // Writes the recorded sound held in memory (an empty note writes an empty file); false when it
  // cannot be written.
  virtual bool AudioSaveToFile(const QString& AFileName) = 0;
};
