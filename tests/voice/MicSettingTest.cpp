#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <vector>

#include "MicDialogProbes.h"
#include "uikit/TXGBitBtn.h"
#include "voice/MicLevel.h"
#include "voice/TFastVoice.h"
#include "voice/ui/TFrmMicSetting.h"
#include "voice/ui/TPaintBox.h"

// No sound server in this program: a server address that leads nowhere, set before Qt looks for one.
static const bool kNoServer = [] {
  qputenv("PULSE_SERVER", "unix:/nonexistent/sketra-no-sound-server");
  return true;
}();

namespace {}  // namespace

TEST(MicSetting, TheDialogIsLaidOutAsASmallSkinnedDialog) {
  ASSERT_TRUE(kNoServer);
  TFrmMicSetting dialog;
  EXPECT_EQ(dialog.size(), QSize(245, 157));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("麦克风设置"));
  EXPECT_EQ(dialog.TitleColor(), QColor(0xCA, 0xD4, 0xE3));
  EXPECT_EQ(dialog.Host()->LineColor(), QColor(0xB0, 0xB9, 0xC8));
  std::vector<QString> texts;
  for (QLabel* l : dialog.Host()->findChildren<QLabel*>())
    texts.push_back(l->text() + "@" + QString::number(l->x()) + "," + QString::number(l->y()));
  EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("麦克风：@16,33"), QStringLiteral("音量：@16,72")}));
  EXPECT_EQ(dialog.CBDeviceList()->pos(), QPoint(70, 30));
  EXPECT_EQ(dialog.CBDeviceList()->width(), 145);
  EXPECT_EQ(dialog.CBDeviceList()->font().families().value(0), QStringLiteral("微软雅黑"));
  EXPECT_EQ(dialog.CBDeviceList()->font().pixelSize(), 12);
  EXPECT_EQ(dialog.TrackBar()->geometry().topLeft(), QPoint(69, 72));
  EXPECT_EQ(dialog.TrackBar()->width(), 130);
  EXPECT_EQ(dialog.TrackBar()->minimum(), 0);
  EXPECT_EQ(dialog.TrackBar()->maximum(), 100);
  EXPECT_EQ(dialog.TrackBar()->tickPosition(), QSlider::NoTicks);
  EXPECT_EQ(dialog.BtnMicTest()->pos(), QPoint(16, 108));
  EXPECT_EQ(dialog.BtnMicTest()->Caption(), QStringLiteral("麦克风测试"));
  EXPECT_EQ(dialog.PaintBox()->geometry(), QRect(105, 111, 119, 20));
  EXPECT_EQ(dialog.Timer().interval(), 10000);
  EXPECT_FALSE(dialog.Timer().isActive());
  EXPECT_EQ(dialog.IntensityImage().size(), QSize(12, 19));
  EXPECT_TRUE(dialog.IntensityImage().hasAlphaChannel());
  const TWaveFormat f = dialog.FastVoice()->WaveFormat();
  EXPECT_EQ(f, (TWaveFormat{1, 2, 48000, 192000, 4, 16, 0}));
}

TEST(MicSetting, WithoutDevicesTheControlsAreOffAndTheGivenNumberComesBack) {
  bool checked = false;
  QObject guard;  // the timers below end with the test
  QTimer::singleShot(200, &guard, [&] {
    TFrmMicSetting* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->CBDeviceList()->count(), 0);
    EXPECT_FALSE(d->CBDeviceList()->isEnabled());
    EXPECT_FALSE(d->TrackBar()->isEnabled());
    EXPECT_FALSE(d->BtnMicTest()->isEnabled());
    EXPECT_EQ(d->Mixer(), nullptr);
    checked = true;
    // Esc on the list reaches the dialog and closes it.
    QTest::keyClick(d->CBDeviceList(), Qt::Key_Escape);
  });
  // A last resort so that a failing check cannot leave the test waiting for ever.
  QTimer::singleShot(10000, &guard, [] {
    if (TFrmMicSetting* d = OpenDialog()) d->close();
  });
  int number = 3;
  ShowMicSetting(number);
  EXPECT_TRUE(checked);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(OpenDialog(), nullptr);
}

TEST(MicSetting, TheMeterLightsOneCellPer500AndAllTwentyAtTheCap) {
  TFrmMicSetting dialog;
  EXPECT_EQ(LitCells(dialog), 0);
  // Capture is not open, so the block is measured and its playback is ignored.
  std::vector<qint16> half(4096, 0);
  half[100] = 5000;
  half[101] = -1;
  dialog.FastVoiceSendVoice(dialog.FastVoice(), reinterpret_cast<const char*>(half.data()),
                            quint32(half.size() * 2));
  EXPECT_EQ(dialog.Volume(), 5000);
  EXPECT_EQ(LitCells(dialog), 10);

  std::vector<qint16> loud(4096, 0);
  loud[0] = static_cast<qint16>(60000 - 65536);
  loud[1] = -1;
  loud[2] = 30000;
  dialog.FastVoiceSendVoice(dialog.FastVoice(), reinterpret_cast<const char*>(loud.data()),
                            quint32(loud.size() * 2));
  EXPECT_EQ(dialog.Volume(), 10000);
  EXPECT_EQ(LitCells(dialog), 20);

  // The tick ends the test: the meter drops to nothing and the button comes back.
  dialog.BtnMicTest()->setEnabled(false);
  dialog.TimerTimer();
  EXPECT_EQ(dialog.Volume(), 0);
  EXPECT_EQ(LitCells(dialog), 0);
  EXPECT_TRUE(dialog.BtnMicTest()->isEnabled());
}

TEST(MicSetting, TheTimerEndsEachTestAndKeepsTickingSoALaterTestEndsAtTheNextTick) {
  TFrmMicSetting dialog;
  dialog.FillDeviceList();
  // Shortened from 10 s so the test stays quick; the ticking is what is under test.
  dialog.Timer().setInterval(1000);
  dialog.BtnMicTestClick();
  EXPECT_FALSE(dialog.BtnMicTest()->isEnabled());
  ASSERT_TRUE(dialog.Timer().isActive());
  QElapsedTimer sinceTick;
  const auto tick = [&] {
    while (!dialog.BtnMicTest()->isEnabled() && dialog.Timer().isActive())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sinceTick.start();
  };
  QTimer::singleShot(5000, &dialog, [&] { dialog.Timer().stop(); });
  tick();
  ASSERT_TRUE(dialog.BtnMicTest()->isEnabled());
  EXPECT_TRUE(dialog.Timer().isActive()) << "the tick does not stop the timer";
  while (sinceTick.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  dialog.BtnMicTestClick();
  EXPECT_FALSE(dialog.BtnMicTest()->isEnabled());
  EXPECT_LT(dialog.Timer().remainingTime(), 700) << "a second test is not given a fresh interval";
  tick();
  EXPECT_TRUE(dialog.BtnMicTest()->isEnabled());
}

TEST(MicSetting, TheDialogOpensCentredOnItsOwner) {
  QWidget owner;
  owner.setGeometry(300, 200, 800, 600);
  owner.show();
  TFrmMicSetting dialog(&owner);
  EXPECT_TRUE(dialog.isWindow());
  EXPECT_LE((dialog.geometry().center() - owner.frameGeometry().center()).manhattanLength(), 2)
      << dialog.geometry().x() << "," << dialog.geometry().y();
}
