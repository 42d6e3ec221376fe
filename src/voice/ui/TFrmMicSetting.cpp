#include "voice/ui/TFrmMicSetting.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>

#include "platform/audio/AudioDevices.h"
#include "uikit/TXGBitBtn.h"
#include "uikit/XGFonts.h"
#include "voice/MicLevel.h"
#include "voice/TFastVoice.h"
#include "voice/ui/TPaintBox.h"

namespace {

// The kit's frame colours, for the two plain Qt controls the kit has no skinned form of.
QString ControlStyleSheet() {
  const QString frame = XGColor(0xDFCBBB).name();
  const QString hot = XGColor(0xEA812E).name();
  const QString groove = XGColor(0xE3D4CA).name();
  return QStringLiteral(
             "QComboBox { background: white; color: #333333; border: 1px solid %1; border-radius: 2px;"
             " padding: 0px 4px; }"
             "QComboBox:hover, QComboBox:focus { border-color: %2; }"
             "QComboBox:disabled { background: #F0F0F0; color: #808080; border-color: %1; }"
             "QComboBox::drop-down { width: 16px; border: none; }"
             "QComboBox::down-arrow { image: url(:/voice/ListArrow.png); width: 7px; height: 4px; }"
             "QComboBox::down-arrow:disabled { image: none; }"
             "QComboBox QAbstractItemView { border: 1px solid %1; background: white;"
             " selection-background-color: #FDF1E6; selection-color: %2; outline: 0px; }"
             "QSlider::groove:horizontal { height: 4px; background: %3; border-radius: 2px; }"
             "QSlider::sub-page:horizontal { height: 4px; background: %2; border-radius: 2px; }"
             "QSlider::sub-page:horizontal:disabled { background: %3; }"
             "QSlider::handle:horizontal { width: 8px; margin: -6px 0px; border-radius: 3px;"
             " background: white; border: 1px solid %1; }"
             "QSlider::handle:horizontal:hover { border-color: %2; }"
             "QSlider::handle:horizontal:disabled { background: #F0F0F0; }")
      .arg(frame, hot, groove);
}

}  // namespace

TWaveFormat TFrmMicSetting::TestWaveFormat() {
  TWaveFormat format;
  format.FormatTag = 1;
  format.Channels = 2;
  format.SamplesPerSec = 48000;
  format.AvgBytesPerSec = 192000;
  format.BlockAlign = 4;
  format.BitsPerSample = 16;
  format.CbSize = 0;
  return format;
}

TFrmMicSetting::TFrmMicSetting(QWidget* AOwner, int ADeviceIndex)
    : TVclMinDlgForm(AOwner), FDeviceIndex(ADeviceIndex) {
  FormCreate();
}

void TFrmMicSetting::FormCreate() {
  setWindowTitle(QStringLiteral("麦克风设置"));
  resize(245, 157);
  SetTitleColor(XGColor(0xE3D4CA));
  FHost->SetLineColor(XGColor(0xC8B9B0));

  FLabel1 = new QLabel(QStringLiteral("麦克风："), FHost);
  FLabel1->move(16, 33);
  FLabel1->adjustSize();

  FCBDeviceList = new QComboBox(FHost);
  FCBDeviceList->setFont(XGUiFont(12));
  FCBDeviceList->view()->setFont(XGUiFont(12));
  FCBDeviceList->setStyleSheet(ControlStyleSheet());
  FCBDeviceList->setGeometry(70, 30, 145, 22);
  FCBDeviceList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  QObject::connect(FCBDeviceList, &QComboBox::currentIndexChanged, this, [this] { CBDeviceListChange(); });

  FLabel2 = new QLabel(QStringLiteral("音量："), FHost);
  FLabel2->move(16, 72);
  FLabel2->adjustSize();

  FTrackBar = new QSlider(Qt::Horizontal, FHost);
  FTrackBar->setStyleSheet(ControlStyleSheet());
  FTrackBar->setRange(0, 100);
  FTrackBar->setTickPosition(QSlider::NoTicks);
  FTrackBar->setGeometry(69, 72, 130, 18);
  QObject::connect(FTrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });

  FBtnMicTest = new TXGBitBtn(FHost);
  FBtnMicTest->SetCaption(QStringLiteral("麦克风测试"));
  FBtnMicTest->move(16, 108);
  FBtnMicTest->OnClick = [this](QWidget*) { BtnMicTestClick(); };

  FPaintBox = new TPaintBox(FHost);
  FPaintBox->setGeometry(105, 111, 119, 20);
  FPaintBox->OnPaintBuffer = [this](QPainter& p) { PaintBoxPaintBuffer(p); };

  // Started by the first test and never stopped: a test started later ends at its next tick.
  FTimer.setInterval(kTestMs);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { TimerTimer(); });

  FFastVoice = std::make_unique<TFastVoice>();
  FFastVoice->SetWaveFormat(TestWaveFormat());
  FFastVoice->SetOnPlayFinished([](QObject*) {});
  FFastVoice->OnSendVoice = [this](QObject* ASender, const char* AData, quint32 ASize) {
    FastVoiceSendVoice(ASender, AData, ASize);
  };
  FIntensityImage =
      QImage(QStringLiteral(":/voice/INTENSITY.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);

  // Over the owner when there is one, else over the screen.
  QRect over;
  if (parentWidget() != nullptr && parentWidget()->isVisible())
    over = parentWidget()->frameGeometry();
  else if (QScreen* s = QGuiApplication::primaryScreen())
    over = s->availableGeometry();
  if (over.isValid()) move(over.center() - QPoint(width() / 2, height() / 2));
}

TFrmMicSetting::~TFrmMicSetting() {
  FTimer.stop();
  // Both sound devices close with the engine; then the mixer connection goes.
  FFastVoice.reset();
  FMixer.reset();
}

void TFrmMicSetting::FillDeviceList() {
  FDevices.clear();
  {
    const QSignalBlocker blocker(FCBDeviceList);
    FCBDeviceList->clear();
    for (const QAudioDevice& device : sketra::audio::WaveInDevices()) {
      FDevices << device;
      FCBDeviceList->addItem(device.description());
    }
  }
  if (FDevices.isEmpty()) {
    FCBDeviceList->setEnabled(false);
    FTrackBar->setEnabled(false);
    FBtnMicTest->setEnabled(false);
    return;
  }
  const int remembered = FDeviceIndex;
  FDeviceIndex = -1;
  {
    const QSignalBlocker blocker(FCBDeviceList);
    FCBDeviceList->setCurrentIndex(remembered >= 0 && remembered < FDevices.size() ? remembered : 0);
  }
  CBDeviceListChange();
}

void TFrmMicSetting::CBDeviceListChange() {
  const int index = FCBDeviceList->currentIndex();
  if (index == FDeviceIndex) return;
  FDeviceIndex = index;
  if (FDeviceIndex < 0) return;
  FCBDeviceList->setToolTip(FCBDeviceList->itemText(index));

  // The sound server answers on the mixer's own thread; the slider shows the volume once it has.
  FMixer.reset();
  FMixerReady = false;
  if (index >= FDevices.size()) return;
  FMixer = std::make_unique<TAsyncMicVolume>(
      this, FDevices[index].id(), [this](int APercent) { MixerOpened(APercent); },
      [this](bool AOk) { MixerWritten(AOk); });
}

void TFrmMicSetting::MixerOpened(int APercent) {
  if (APercent < 0) {
    FMixer.reset();
    return;
  }
  FMixerReady = true;
  // Showing the device's volume is no change of it.
  const QSignalBlocker blocker(FTrackBar);
  FTrackBar->setValue(APercent);
}

void TFrmMicSetting::MixerWritten(bool AOk) {
  if (AOk) return;
  FMixer.reset();
  FMixerReady = false;
}

void TFrmMicSetting::TrackBarChange() {
  if (FMixer && FMixerReady) FMixer->Write(FTrackBar->value());
}

void TFrmMicSetting::BtnMicTestClick() {
  FFastVoice->OpenMicroPhone(FDeviceIndex, kTestBufferSize);
  FFastVoice->OPenPlayVoice();
  FBtnMicTest->setEnabled(false);
  if (!FTimer.isActive()) FTimer.start();
}

void TFrmMicSetting::FastVoiceSendVoice(QObject*, const char* AData, quint32 ASize) {
  QByteArray block(AData, static_cast<qsizetype>(ASize));
  const int peak = sketra::voice::MeasureMicBlock(reinterpret_cast<qint16*>(block.data()), block.size() / 2);
  FFastVoice->PlayVoice(block.constData(), block.size());
  if (peak != FVolume) {
    FVolume = peak;
    FPaintBox->update();
  }
}

void TFrmMicSetting::TimerTimer() {
  FFastVoice->CloseMicroPhone();
  FFastVoice->ClosePlayVoice();
  FVolume = 0;
  FPaintBox->update();
  FBtnMicTest->setEnabled(true);
}

void TFrmMicSetting::PaintBoxPaintBuffer(QPainter& ABuffer) {
  using namespace sketra::voice;
  ABuffer.fillRect(FPaintBox->rect(), FHost->Color());
  const int level = MeterLevel(FVolume);
  const int cell = FIntensityImage.width() / 2;
  for (int i = 0; i < kMeterCells; ++i) {
    const QRect source(i < level ? 0 : cell, 0, cell, FIntensityImage.height());
    ABuffer.drawImage(QPoint(i * kMeterCellWidth, 0), FIntensityImage, source);
  }
}

void ShowMicSetting(int& ADeviceNumber, QWidget* AOwner) {
  auto dialog = std::make_unique<TFrmMicSetting>(AOwner, ADeviceNumber);
  dialog->FillDeviceList();
  dialog->ShowModal();
  ADeviceNumber = dialog->DeviceIndex();
}
