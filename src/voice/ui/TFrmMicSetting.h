#pragma once

#include <QAudioDevice>
#include <QImage>
#include <QList>
#include <QTimer>
#include <memory>

#include "platform/audio/TAsyncMicVolume.h"
#include "platform/audio/TWaveFormat.h"
#include "uikit/TVclMinDlgForm.h"

class QComboBox;
class QLabel;
class QSlider;
class TFastVoice;
class TPaintBox;
class TXGBitBtn;

// The microphone dialog: picks the capture device for new voice notes, sets that device's volume in the
// system mixer and tests it for 10 seconds, playing the sound back while a level meter moves.
class TFrmMicSetting : public TVclMinDlgForm {
 public:
  // ADeviceIndex: the device number in use; it stays the answer unless a listed device is chosen.
  explicit TFrmMicSetting(QWidget* AOwner = nullptr, int ADeviceIndex = 0);
  ~TFrmMicSetting() override;

  // The test's capture format: 48 kHz stereo 16-bit PCM, captured in blocks of kTestBufferSize bytes.
  static TWaveFormat TestWaveFormat();
  static constexpr quint32 kTestBufferSize = 32768;
  static constexpr int kTestMs = 10000;

  // Lists the capture devices and selects the remembered one (the first when it is out of range);
  // with none, the list, the slider and the test button are disabled.
  void FillDeviceList();

  void CBDeviceListChange();
  void TrackBarChange();
  void BtnMicTestClick();
  void TimerTimer();
  void PaintBoxPaintBuffer(QPainter& ABuffer);
  // Each captured test block: measured for the meter and played back at once.
  void FastVoiceSendVoice(QObject* ASender, const char* AData, quint32 ASize);

  // The chosen list position, which is the capture device number.
  int DeviceIndex() const { return FDeviceIndex; }
  // The last peak, 0 to 10 000.
  int Volume() const { return FVolume; }
  QComboBox* CBDeviceList() const { return FCBDeviceList; }
  QSlider* TrackBar() const { return FTrackBar; }
  TXGBitBtn* BtnMicTest() const { return FBtnMicTest; }
  TPaintBox* PaintBox() const { return FPaintBox; }
  QTimer& Timer() { return FTimer; }
  TFastVoice* FastVoice() const { return FFastVoice.get(); }
  // The mixer connection of the chosen device once it has answered with the volume; null before,
  // and when there is none.
  TAsyncMicVolume* Mixer() const { return FMixerReady ? FMixer.get() : nullptr; }
  // Whether a volume call to the sound server has not been answered yet; the dialog never waits
  // for one.
  bool MixerBusy() const { return FMixer != nullptr && FMixer->Busy(); }
  const QImage& IntensityImage() const { return FIntensityImage; }

 private:
  void FormCreate();
  void MixerOpened(int APercent);
  void MixerWritten(bool AOk);

  QLabel* FLabel1;
  QComboBox* FCBDeviceList;
  QLabel* FLabel2;
  QSlider* FTrackBar;
  TXGBitBtn* FBtnMicTest;
  TPaintBox* FPaintBox;
  QTimer FTimer;

  int FDeviceIndex;
  // The devices as listed, so a list position always names the device shown there.
  QList<QAudioDevice> FDevices;
  std::unique_ptr<TFastVoice> FFastVoice;
  std::unique_ptr<TAsyncMicVolume> FMixer;
  bool FMixerReady = false;
  int FVolume = 0;
  QImage FIntensityImage;
};

// Shows the dialog modally over AOwner, starting from ADeviceNumber, and hands back the device number
// chosen in it (the number given when no device could be chosen).
void ShowMicSetting(int& ADeviceNumber, QWidget* AOwner = nullptr);
