#pragma once

#include <QByteArray>
#include <functional>

#include "drawing/T2DShrinkItem.h"
#include "drawing/TAudioArchiveIntf.h"
#include "platform/raster/TBitmap32.h"

class QObject;
class T2DDrawContext;

// A voice note: a fixed 86 x 34 widget with a background, one button that records, plays or stops,
// a blinking indicator and a seconds counter. It records up to about 60 seconds into AMR-NB frames
// kept in memory (32-byte slots) and plays them back through the voice engine of its host's context;
// only one note of a context runs at a time. It collapses to an icon like the text notes.
class T2DAudioItem : public T2DShrinkItem, public TAudioArchiveIntf {
  SKETRA_MAPPED_CLASS(T2DAudioItem)

 public:
  explicit T2DAudioItem(TLayerCollection* ALayerCollection = nullptr);
  ~T2DAudioItem() override;

  QString FileName() const { return FFileName; }
  // Stores the name and, when the file exists, replaces the data with its bytes. Raises
  // std::runtime_error with "加载音频失败:\r\n<file>" when it cannot be read; the data stays.
  void SetFileName(QString AValue);

  // The voice data: 32-byte slots of AMR-NB frames.
  const QByteArray& Stream() const { return FStream; }
  void SetStream(const QByteArray& AData);
  bool Start() const { return FStart; }
  qint32 CurSize() const { return FCurSize; }
  bool IsRecord() const { return FIsRecord; }
  bool State() const { return FState; }

  QString PlayFile() const { return FPlayFile; }
  void SetPlayFile(const QString& AValue);
  QString StopFile() const { return FStopFile; }
  void SetStopFile(const QString& AValue);
  QString RecFile() const { return FRecFile; }
  void SetRecFile(const QString& AValue);
  QString DeleteFile() const { return FDeleteFile; }
  void SetDeleteFile(const QString& AValue);
  QString BackFile() const { return FBackFile; }
  void SetBackFile(const QString& AValue);
  // The sheet's delete command; the item itself never raises it.
  std::function<void(T2DDrawObjectItem* Sender)> OnDelete;
  // Capture device number used for recording.
  qint32 DeviceID = 0;
  bool IsExecClick = false;

  // Loads the icon of the current state and, collapsed, takes the icon's size.
  void UpdateState();

  // The button: record into an empty note, play a note with data, or stop the running note. Without
  // a host with a context it does nothing.
  void OnPlay() override;
  // Stops this note if it is recording or playing, even while collapsed.
  void StopPlaying() override;
  // Writes the data unchanged; false when the file cannot be written.
  bool AudioSaveToFile(const QString& AFileName) override;

  // Engine handlers: a captured 320-byte block, and a played chunk.
  void DoSendVoice(QObject* Sender, const char* AData, quint32 ASize);
  void DoPlayFinished(QObject* Sender);
  // Decodes and queues the next chunk of up to 20 slots; at the end stops and rewinds. Only while
  // this note is its context's active note.
  void PlayNextChunk();
  // Whether this note is recording or playing (the active note of its context).
  bool IsActive() const;

  // View rectangle of the button (the play image's size, whatever image is shown).
  TRect ButtonRect() const;
  // "停止", "播放" or "录制": what a click on the button does now.
  QString ButtonHint() const;
  // "<played>/<total>" seconds, or "60/<recorded>" while recording or empty.
  QString CounterText() const;

  bool HitTest(int X, int Y) const override;
  TFloatRect GetAdjustedLocation() const override;
  bool GetShowGrip() const override { return false; }
  bool GetShowSizeBox() const override { return !IsMinMode(); }
  void DoMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void BeforePopup() override;
  void CopyToClipBoard() const override {}
  bool CanClickEvent(int X, int Y, QString& AHint) override;
  void DrawExpanded(TBitmap32& ABuffer) const override;
  // For a reader, expanded or collapsed: the note's icon and its length ("12秒"), no buttons.
  void DoPaint(TBitmap32& ABuffer) const override;
  void ExecMouseClick(int X, int Y) override;

 protected:
  void DoSetLocation(const TFloatRect& ANewLocation) override;

 private:
  void SetPicture(QString& AField, const QString& AValue, TBitmap32& APicture);
  const TBitmap32& ButtonPicture() const;

  bool FState = false;
  quint32 FLastTick = 0;
  QByteArray FStream;
  TBitmap32 FPlayPicture, FStopPicture, FRecPicture, FDeletePicture, FBackPicture;
  QString FFileName;
  bool FStart = false;
  qint32 FCurSize = 0;
  QString FPlayFile, FStopFile, FRecFile, FDeleteFile, FBackFile;
  bool FIsRecord = false;
  // The context this note runs in while it is the active note; it may no longer be its host's.
  T2DDrawContext* FActiveContext = nullptr;
};
