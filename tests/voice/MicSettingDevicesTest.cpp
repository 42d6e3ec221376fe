#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <memory>

#include "MicDialogProbes.h"
#include "common/PrivatePulseServer.h"
#include "common/SoundDeviceWaits.h"
#include "platform/audio/AudioDevices.h"
#include "uikit/TXGBitBtn.h"
#include "voice/MicLevel.h"
#include "voice/TFastVoice.h"
#include "voice/ui/TFrmMicSetting.h"
#include "voice/ui/TPaintBox.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPulseTestEnvironment);

// pactl against the private server (PULSE_SERVER is set by the server helper), untranslated.
QString Pactl(const QStringList& AArgs) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("pactl"), AArgs);
  if (!p.waitForFinished(5000)) return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

int PipeVolumePercent() {
  const QString out = Pactl({QStringLiteral("get-source-volume"), QStringLiteral("sketra_pipe")});
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)%")).match(out);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int Streams(const char* AKind) {
  const QString out = Pactl({QStringLiteral("list"), QStringLiteral("short"), QString::fromLatin1(AKind)});
  return int(out.split(u'\n', Qt::SkipEmptyParts).size());
}

// The dialog asks the sound server without waiting; this waits for its answers.
bool Answered(const TFrmMicSetting& ADialog) {
  return RunUntil([&] { return !ADialog.MixerBusy(); }, 10000);
}

bool MixerClientConnected() {
  return Pactl({QStringLiteral("list"), QStringLiteral("clients")})
      .contains(QStringLiteral("Sketra microphone volume"));
}

}  // namespace

TEST(MicSettingDevices, TheListShowsThePipeSourceAndTheSliderItsVolume) {
  SKETRA_REQUIRE_PULSE();
  const int pipe = PipeSourceNumber();
  ASSERT_GE(pipe, 0);
  Pactl({QStringLiteral("set-source-volume"), QStringLiteral("sketra_pipe"), QStringLiteral("37%")});
  ASSERT_EQ(PipeVolumePercent(), 37);

  TFrmMicSetting dialog(nullptr, pipe);
  dialog.FillDeviceList();
  ASSERT_TRUE(Answered(dialog));
  const QStringList names = sketra::audio::WaveInDeviceNames();
  ASSERT_EQ(dialog.CBDeviceList()->count(), names.size());
  for (int i = 0; i < names.size(); ++i) EXPECT_EQ(dialog.CBDeviceList()->itemText(i), names[i]);
  EXPECT_EQ(dialog.CBDeviceList()->currentIndex(), pipe);
  EXPECT_EQ(dialog.DeviceIndex(), pipe);
  EXPECT_EQ(dialog.CBDeviceList()->toolTip(), names[pipe]);
  EXPECT_TRUE(dialog.CBDeviceList()->isEnabled());
  EXPECT_TRUE(dialog.BtnMicTest()->isEnabled());
  ASSERT_NE(dialog.Mixer(), nullptr);
  EXPECT_EQ(dialog.TrackBar()->value(), 37);
  EXPECT_EQ(PipeVolumePercent(), 37) << "showing the volume must not change it";

  // Moving the slider sets the device's volume in the system mixer.
  for (int percent : {64, 0, 100, 1}) {
    dialog.TrackBar()->setValue(percent);
    ASSERT_TRUE(Answered(dialog));
    EXPECT_EQ(PipeVolumePercent(), percent);
  }
  QTest::keyClick(dialog.TrackBar(), Qt::Key_PageDown);
  ASSERT_TRUE(Answered(dialog));
  EXPECT_EQ(PipeVolumePercent(), dialog.TrackBar()->value());
}

TEST(MicSettingDevices, ChoosingADeviceShowsThatDevicesVolume) {
  SKETRA_REQUIRE_PULSE();
  // A second capture device for the time of this test.
  const QString module = Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                QStringLiteral("source_name=sketra_second")})
                             .trimmed();
  ASSERT_FALSE(module.isEmpty());
  ASSERT_TRUE(RunUntil([] { return sketra::audio::WaveInDevices().size() == 2; }, 5000));
  Pactl({QStringLiteral("set-source-volume"), QStringLiteral("sketra_second"), QStringLiteral("21%")});
  Pactl({QStringLiteral("set-source-volume"), QStringLiteral("sketra_pipe"), QStringLiteral("52%")});
  {
    const int pipe = PipeSourceNumber();
    const int second = 1 - pipe;
    TFrmMicSetting dialog(nullptr, second);
    dialog.FillDeviceList();
    ASSERT_TRUE(Answered(dialog));
    EXPECT_EQ(dialog.DeviceIndex(), second);
    EXPECT_EQ(dialog.TrackBar()->value(), 21);
    dialog.CBDeviceList()->setCurrentIndex(pipe);
    EXPECT_EQ(dialog.DeviceIndex(), pipe);
    ASSERT_TRUE(Answered(dialog));
    EXPECT_EQ(dialog.TrackBar()->value(), 52);
    dialog.TrackBar()->setValue(30);
    ASSERT_TRUE(Answered(dialog));
    EXPECT_EQ(PipeVolumePercent(), 30);
    // A device that has gone away leaves the slider where it is, and moving it changes nothing.
    Pactl({QStringLiteral("unload-module"), module});
    dialog.CBDeviceList()->setCurrentIndex(second);
    EXPECT_EQ(dialog.DeviceIndex(), second);
    ASSERT_TRUE(Answered(dialog));
    EXPECT_EQ(dialog.Mixer(), nullptr);
    EXPECT_EQ(dialog.TrackBar()->value(), 30);
    dialog.TrackBar()->setValue(80);
    ASSERT_TRUE(Answered(dialog));
    EXPECT_EQ(PipeVolumePercent(), 30);
  }
  Pactl({QStringLiteral("unload-module"), module});
  ASSERT_TRUE(RunUntil([] { return sketra::audio::WaveInDevices().size() == 1; }, 5000));
}

TEST(MicSettingDevices, ARememberedNumberPastTheListSelectsAndReturnsTheFirst) {
  SKETRA_REQUIRE_PULSE();
  const int count = int(sketra::audio::WaveInDevices().size());
  ASSERT_GT(count, 0);
  bool checked = false;
  QObject guard;  // the timers below end with the test
  QTimer::singleShot(200, &guard, [&] {
    TFrmMicSetting* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(Answered(*d));
    EXPECT_EQ(d->CBDeviceList()->currentIndex(), 0);
    EXPECT_TRUE(d->TrackBar()->isEnabled());
    checked = true;
    QTest::keyClick(d, Qt::Key_Escape);
  });
  QTimer::singleShot(10000, &guard, [] {
    if (TFrmMicSetting* d = OpenDialog()) d->close();
  });
  int number = count + 5;
  ShowMicSetting(number);
  EXPECT_TRUE(checked);
  EXPECT_EQ(number, 0);
}

TEST(MicSettingDevices, ATestPlaysTheMicrophoneBackWhileTheMeterMoves) {
  SKETRA_REQUIRE_PULSE();
  TPulseTestEnvironment::Server()->StartFeeding();
  Pactl({QStringLiteral("set-source-volume"), QStringLiteral("sketra_pipe"), QStringLiteral("100%")});
  TFrmMicSetting dialog(nullptr, PipeSourceNumber());
  dialog.FillDeviceList();
  dialog.show();
  ASSERT_TRUE(Answered(dialog));
  int blocks = 0;
  quint32 blockSize = 0;
  int loudest = 0;
  auto meter = dialog.FastVoice()->OnSendVoice;
  dialog.FastVoice()->OnSendVoice = [&](QObject* ASender, const char* AData, quint32 ASize) {
    ++blocks;
    blockSize = ASize;
    meter(ASender, AData, ASize);
    loudest = std::max(loudest, dialog.Volume());
  };

  QTest::mouseClick(dialog.BtnMicTest(), Qt::LeftButton);
  EXPECT_FALSE(dialog.BtnMicTest()->isEnabled());
  EXPECT_TRUE(dialog.Timer().isActive());
  EXPECT_FALSE(dialog.FastVoice()->WaveIn().Closed());
  EXPECT_FALSE(dialog.FastVoice()->WaveOut().Closed());
  ASSERT_TRUE(RunUntil([&] { return blocks >= 4 && loudest > 0; }, 8000)) << blocks;
  EXPECT_EQ(blockSize, TFrmMicSetting::kTestBufferSize);
  EXPECT_GE(Streams("sink-inputs"), 1) << "the blocks are played back";
  EXPECT_GE(Streams("source-outputs"), 1);
  EXPECT_GT(LitCells(dialog), 0);
  EXPECT_EQ(LitCells(dialog), sketra::voice::MeterLevel(dialog.Volume()));

  // The tick ends the test; the timer goes on ticking.
  dialog.TimerTimer();
  EXPECT_TRUE(dialog.FastVoice()->WaveIn().Closed());
  EXPECT_TRUE(dialog.FastVoice()->WaveOut().Closed());
  EXPECT_EQ(dialog.Volume(), 0);
  EXPECT_EQ(LitCells(dialog), 0);
  EXPECT_TRUE(dialog.BtnMicTest()->isEnabled());
  EXPECT_TRUE(dialog.Timer().isActive());
  const int heard = blocks;
  RunUntil([] { return false; }, 400);
  EXPECT_EQ(blocks, heard) << "nothing is heard after the test ended";
  TPulseTestEnvironment::Server()->StopFeeding();
}

TEST(MicSettingDevices, ClosingDuringATestReleasesBothDevicesAndTheMixer) {
  SKETRA_REQUIRE_PULSE();
  TPulseTestEnvironment::Server()->StartFeeding();
  ASSERT_TRUE(RunUntil([] { return Streams("source-outputs") == 0 && Streams("sink-inputs") == 0; }, 5000));
  auto dialog = std::make_unique<TFrmMicSetting>(nullptr, PipeSourceNumber());
  dialog->FillDeviceList();
  dialog->show();
  ASSERT_TRUE(Answered(*dialog));
  ASSERT_NE(dialog->Mixer(), nullptr);
  EXPECT_TRUE(MixerClientConnected());
  int blocks = 0;
  auto meter = dialog->FastVoice()->OnSendVoice;
  dialog->FastVoice()->OnSendVoice = [&](QObject* ASender, const char* AData, quint32 ASize) {
    ++blocks;
    meter(ASender, AData, ASize);
  };
  dialog->BtnMicTestClick();
  ASSERT_TRUE(RunUntil([&] { return blocks >= 2; }, 8000));
  EXPECT_GE(Streams("source-outputs"), 1);
  EXPECT_GE(Streams("sink-inputs"), 1);

  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  dialog.reset();
  EXPECT_TRUE(RunUntil([] { return Streams("source-outputs") == 0 && Streams("sink-inputs") == 0; }, 5000))
      << Streams("source-outputs") << " " << Streams("sink-inputs");
  EXPECT_FALSE(MixerClientConnected());
  TPulseTestEnvironment::Server()->StopFeeding();
}

TEST(MicSettingDevices, AStalledSoundServerNeverFreezesTheDialog) {
  SKETRA_REQUIRE_PULSE();
  const QString module = Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                QStringLiteral("source_name=sketra_second")})
                             .trimmed();
  ASSERT_FALSE(module.isEmpty());
  ASSERT_TRUE(RunUntil([] { return sketra::audio::WaveInDevices().size() == 2; }, 5000));
  Pactl({QStringLiteral("set-source-volume"), QStringLiteral("sketra_second"), QStringLiteral("44%")});
  const int pipe = PipeSourceNumber();
  const int second = 1 - pipe;
  {
    TFrmMicSetting dialog(nullptr, pipe);
    dialog.FillDeviceList();
    dialog.show();
    ASSERT_TRUE(Answered(dialog));
    ASSERT_NE(dialog.Mixer(), nullptr);

    // A timer of the dialog's event loop, and the longest it waited between two of its ticks.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
      longest = std::max(longest, clock.elapsed() - last);
      last = clock.elapsed();
      ++ticks;
    });
    beat.start(20);

    // The server stops answering: a volume set, a device change (a connection and two reads) and
    // more of the slider all go to it now.
    const pid_t server = static_cast<pid_t>(TPulseTestEnvironment::Server()->Pid());
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    last = clock.elapsed();
    dialog.TrackBar()->setValue(70);
    dialog.TrackBar()->setValue(71);
    dialog.CBDeviceList()->setCurrentIndex(second);
    EXPECT_EQ(dialog.DeviceIndex(), second);
    dialog.TrackBar()->setValue(20);
    RunUntil([] { return false; }, 1200);
    const bool busy = dialog.MixerBusy();
    ::kill(server, SIGCONT);
    EXPECT_TRUE(busy) << "the server was stalled: nothing could have answered";
    EXPECT_GE(ticks, 10);
    // Each of those calls would wait up to 3 s for the server on the dialog's thread.
    EXPECT_LT(longest, 500) << "the dialog's event loop stood still for " << longest << " ms";

    // The server back, the chosen device's volume comes and the slider sets it again.
    ASSERT_TRUE(Answered(dialog));
    ASSERT_NE(dialog.Mixer(), nullptr);
    EXPECT_EQ(dialog.TrackBar()->value(), 44);
    dialog.TrackBar()->setValue(33);
    ASSERT_TRUE(Answered(dialog));
    EXPECT_EQ(Pactl({QStringLiteral("get-source-volume"), QStringLiteral("sketra_second")})
                  .contains(QStringLiteral("33%")),
              true);
  }
  Pactl({QStringLiteral("unload-module"), module});
  ASSERT_TRUE(RunUntil([] { return sketra::audio::WaveInDevices().size() == 1; }, 5000));
}
