#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <stdexcept>

#include "DrawingTestSupport.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DDrawContext.h"
#include "drawing/T2DLayerBase.h"
#include "drawing/TItemPopupMenu.h"
#include "host/TOstrelSkinMgr.h"
#include "persistence/ObjectMapper.h"
#include "platform/json/JsonReader.h"
#include "platform/layers/TLayerCollection.h"
#include "voice/TAmrEncoder.h"
#include "voice/TFastVoice.h"
#include "voice/VoiceData.h"

namespace {

// These tests drive the notes without sound devices: the engine finds none and stays closed, and the
// tests play the device's part by calling the engine handlers themselves.
const bool kNoSoundServer = [] {
  qputenv("PULSE_SERVER", "unix:/nonexistent/sketra-tests-have-no-sound-server");
  return true;
}();

class TTestMenu : public TItemPopupMenu {
 public:
  void SetItemTags(T2DDrawObjectItem*) override {}
  void PopupAtViewPoint(int, int) override { ++Shown; }
  int Count() const override { return static_cast<int>(Captions.size()); }
  QString Caption(int i) const override { return Captions.value(i); }
  void SetCaption(int i, const QString& c) override { Captions[i] = c; }
  QStringList Captions{QStringLiteral("删除"), QStringLiteral("播放")};
  int Shown = 0;
};

QByteArray Slots(int ACount) {
  TAmrEncoder encoder;
  QByteArray data;
  std::array<qint16, 160> block{};
  for (int k = 0; k < ACount; ++k) {
    for (int i = 0; i < 160; ++i)
      block[static_cast<size_t>(i)] = static_cast<qint16>((k * 160 + i) % 40 * 300 - 6000);
    sketra::voice::AppendRecordedBlock(data, reinterpret_cast<const char*>(block.data()), 320, encoder);
  }
  return data;
}

class AudioItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kNoSoundServer);
    EnsureDrawObjectsInitialized();
    Host.SetDrawContext(&Context);
    const QString dir = Root.path() + "/";
    auto png = [&](const QString& name, int w, int h, QRgb color) {
      QImage image(w, h, QImage::Format_ARGB32);
      image.fill(color);
      EXPECT_TRUE(image.save(dir + name, "PNG"));
      return dir + name;
    };
    Icon = png("VoicePlay-Icon.png", 24, 24, 0xFF2060C0u);
    Play = png("Play.png", 16, 16, 0xFF00A000u);
    Stop = png("Stop.png", 16, 16, 0xFFC00000u);
    Rec = png("Rec.png", 16, 16, 0xFFE00000u);
    Back = png("Back.png", 86, 34, 0xFF303030u);
  }
  void TearDown() override { ASSERT_EQ(Context.ActiveAudioItem(), nullptr) << "a test left a note running"; }

  // A note as its sheet hands it over: on a host with a context, with its pictures.
  void Dress(T2DAudioItem& item) {
    item.SetHost(&Host);
    item.MinPicFile = item.MinBtnFile = Icon;
    item.SetPlayFile(Play);
    item.SetStopFile(Stop);
    item.SetRecFile(Rec);
    item.SetBackFile(Back);
    item.UpdateState();
    item.SetLocation({100, 100, 186, 134});
  }

  T2DDrawContext Context;
  T2DLayerBase Host;
  QTemporaryDir Root;
  QString Icon, Play, Stop, Rec, Back;
  TLayerCollection View;
};

}  // namespace

TEST_F(AudioItemTest, KeepsItsFixedSizeAtEveryZoom) {
  T2DAudioItem item(&View);
  Dress(item);
  item.SetLocation({100, 100, 300, 300});
  EXPECT_EQ(item.Location(), (TFloatRect{100, 100, 186, 134}));
  View.SetMapping({2, 2, 0, 0});
  Context.SetScale(2);
  EXPECT_EQ(item.ViewRect(), (TFloatRect{200, 200, 286, 234}));
  // Collapsed it is the icon's size on screen, and expands back to 86 x 34.
  item.SetIsMinMode(true);
  EXPECT_FLOAT_EQ(item.ViewRect().Width(), 24);
  EXPECT_FLOAT_EQ(item.ViewRect().Height(), 24);
  item.SetIsMinMode(false);
  EXPECT_EQ(item.Location(), (TFloatRect{100, 100, 186, 134}));
  EXPECT_FALSE(item.ShowGrip());
}

TEST_F(AudioItemTest, CounterHintAndMenuFollowTheData) {
  T2DAudioItem item(&View);
  Dress(item);
  TTestMenu menu;
  item.PopupMenu = &menu;
  EXPECT_EQ(item.CounterText(), "60/0");
  EXPECT_EQ(item.ButtonHint(), "录制");
  item.BeforePopup();
  EXPECT_EQ(menu.Captions[1], "录制");
  item.SetStream(Slots(506));
  EXPECT_EQ(item.Stream().size(), 16192);
  EXPECT_EQ(item.CounterText(), "0/10");
  item.BeforePopup();
  EXPECT_EQ(menu.Captions[1], "播放");
  QString hint;
  const TRect button = item.ButtonRect();
  EXPECT_EQ(button, (TRect{110, 109, 126, 125}));
  EXPECT_TRUE(item.CanClickEvent(110, 109, hint));
  EXPECT_EQ(hint, "播放");
  EXPECT_FALSE(item.CanClickEvent(126, 109, hint));
  item.CanEdit = true;
  item.OnPlay();
  item.BeforePopup();
  EXPECT_EQ(menu.Captions[1], "停止");
  item.OnPlay();
}

TEST_F(AudioItemTest, TwentyOneSlotsPlayAsAChunkOfTwentyThenOneThenStop) {
  T2DAudioItem item(&View);
  Dress(item);
  item.SetStream(Slots(21));
  item.OnPlay();
  EXPECT_TRUE(item.Start());
  EXPECT_EQ(Context.ActiveAudioItem(), &item);
  EXPECT_EQ(item.CurSize(), 640);
  item.DoPlayFinished(nullptr);
  EXPECT_EQ(item.CurSize(), 672);
  EXPECT_TRUE(item.Start());
  item.DoPlayFinished(nullptr);
  EXPECT_EQ(item.CurSize(), 0);
  EXPECT_FALSE(item.Start());
  EXPECT_EQ(Context.ActiveAudioItem(), nullptr);
}

TEST_F(AudioItemTest, CounterRunsDuringPlaybackAndResetsAtTheEnd) {
  T2DAudioItem item(&View);
  Dress(item);
  item.SetStream(Slots(1012));
  EXPECT_EQ(item.CounterText(), "0/20");
  item.OnPlay();
  int chunks = 1;
  while (item.Start()) {
    item.DoPlayFinished(nullptr);
    ++chunks;
  }
  EXPECT_EQ(chunks, 52);  // 50 full chunks, one of 12 slots, then the end
  EXPECT_EQ(item.CounterText(), "0/20");
  item.OnPlay();
  for (int i = 0; i < 49; ++i) item.DoPlayFinished(nullptr);
  EXPECT_EQ(item.CounterText(), "19/20");
  item.DoPlayFinished(nullptr);
  EXPECT_EQ(item.CounterText(), "20/20");
  item.DoPlayFinished(nullptr);
  EXPECT_EQ(item.CounterText(), "0/20");
}

TEST_F(AudioItemTest, SecondClickStopsAndAClickOnAnotherNoteSwitches) {
  T2DAudioItem a(&View), b(&View);
  Dress(a);
  Dress(b);
  a.SetStream(Slots(100));
  b.SetStream(Slots(100));
  a.OnPlay();
  ASSERT_TRUE(a.Start());
  a.OnPlay();
  EXPECT_FALSE(a.Start());
  EXPECT_EQ(a.CurSize(), 0);
  EXPECT_EQ(Context.ActiveAudioItem(), nullptr);

  a.OnPlay();
  a.DoPlayFinished(nullptr);
  b.OnPlay();
  EXPECT_FALSE(a.Start());
  EXPECT_EQ(a.CurSize(), 0);
  EXPECT_TRUE(b.Start());
  EXPECT_EQ(Context.ActiveAudioItem(), &b);
  // A finished chunk now advances only the active note.
  a.DoPlayFinished(nullptr);
  EXPECT_EQ(a.CurSize(), 0);
  b.OnPlay();
  EXPECT_EQ(Context.ActiveAudioItem(), nullptr);
}

TEST_F(AudioItemTest, EmptyNoteOnAnotherUsersSheetDoesNothing) {
  T2DAudioItem playing(&View), empty(&View);
  Dress(playing);
  Dress(empty);
  playing.SetStream(Slots(100));
  playing.OnPlay();
  empty.CanEdit = false;
  empty.OnPlay();
  EXPECT_FALSE(empty.Start());
  EXPECT_EQ(Context.ActiveAudioItem(), &playing);
  EXPECT_TRUE(playing.Start());
  playing.OnPlay();
  empty.OnPlay();
  EXPECT_EQ(Context.ActiveAudioItem(), nullptr);
  EXPECT_FALSE(empty.Start());
}

TEST_F(AudioItemTest, RecordingStopsItselfAt97080Bytes) {
  T2DAudioItem item(&View);
  Dress(item);
  item.CanEdit = true;
  item.OnPlay();
  ASSERT_TRUE(item.Start());
  EXPECT_EQ(Context.ActiveAudioItem(), &item);
  std::array<qint16, 160> block{};
  for (int i = 0; i < 160; ++i) block[static_cast<size_t>(i)] = static_cast<qint16>(i * 50 - 4000);
  int blocks = 0;
  while (item.Start() && blocks < 4000) {
    item.DoSendVoice(nullptr, reinterpret_cast<const char*>(block.data()), 320);
    ++blocks;
    if (blocks == 1) {
      EXPECT_TRUE(item.IsRecord());
      EXPECT_EQ(item.CounterText(), "60/0");
    }
  }
  EXPECT_EQ(blocks, 3034);
  EXPECT_EQ(item.Stream().size(), 3034 * 32);
  EXPECT_FALSE(item.IsRecord());
  EXPECT_EQ(Context.ActiveAudioItem(), nullptr);
  EXPECT_EQ(item.CounterText(), "0/60");
  // Late blocks after the stop change nothing.
  item.DoSendVoice(nullptr, reinterpret_cast<const char*>(block.data()), 320);
  EXPECT_EQ(item.Stream().size(), 3034 * 32);
}

TEST_F(AudioItemTest, CollapsedNoteIgnoresTheButtonButStopsForTheSheet) {
  T2DAudioItem item(&View);
  Dress(item);
  item.SetStream(Slots(50));
  item.SetIsMinMode(true);
  item.OnPlay();
  EXPECT_FALSE(item.Start());
  item.SetIsMinMode(false);
  item.OnPlay();
  item.SetIsMinMode(true);
  EXPECT_TRUE(item.Start()) << "collapsing does not stop a running note";
  item.StopPlaying();
  EXPECT_FALSE(item.Start());
  EXPECT_EQ(Context.ActiveAudioItem(), nullptr);
}

TEST_F(AudioItemTest, FreeingTheActiveNoteClearsIt) {
  auto item = std::make_unique<T2DAudioItem>(&View);
  Dress(*item);
  item->SetStream(Slots(50));
  item->OnPlay();
  ASSERT_EQ(Context.ActiveAudioItem(), item.get());
  item.reset();
  EXPECT_EQ(Context.ActiveAudioItem(), nullptr);
}

TEST_F(AudioItemTest, NotesOfTwoContextsRunSideBySide) {
  T2DDrawContext other;
  T2DLayerBase otherHost;
  otherHost.SetDrawContext(&other);
  T2DAudioItem a(&View);
  auto b = std::make_unique<T2DAudioItem>(&View);
  Dress(a);
  Dress(*b);
  b->SetHost(&otherHost);
  a.SetStream(Slots(100));
  b->SetStream(Slots(100));
  a.OnPlay();
  b->OnPlay();
  EXPECT_TRUE(a.Start()) << "a note starting in another context stops nothing here";
  EXPECT_TRUE(b->Start());
  EXPECT_EQ(Context.ActiveAudioItem(), &a);
  EXPECT_EQ(other.ActiveAudioItem(), b.get());
  ASSERT_NE(Context.Voice(), nullptr);
  ASSERT_NE(other.Voice(), nullptr);
  EXPECT_NE(Context.Voice(), other.Voice());
  // Each engine's report reaches only its own context's note.
  other.Voice()->WaveOut().OnPlayFinished(other.Voice());
  EXPECT_EQ(a.CurSize(), 640);
  EXPECT_EQ(b->CurSize(), 1280);
  // Freeing the note of one context leaves the other running.
  b.reset();
  EXPECT_EQ(other.ActiveAudioItem(), nullptr);
  EXPECT_EQ(Context.ActiveAudioItem(), &a);
  EXPECT_TRUE(a.Start());
  a.OnPlay();
  EXPECT_EQ(Context.ActiveAudioItem(), nullptr);
}

TEST_F(AudioItemTest, EachContextCollapsesForItsOwnZoom) {
  T2DDrawContext other;
  T2DLayerBase otherHost;
  otherHost.SetDrawContext(&other);
  T2DAudioItem a(&View), b(&View);
  Dress(a);
  Dress(b);
  b.SetHost(&otherHost);
  Context.SetScale(2);
  EXPECT_FLOAT_EQ(other.Scale(), 1);
  a.SetIsMinMode(true);
  b.SetIsMinMode(true);
  // The 24-pixel icon left of the corner and centred on the top edge, in bitmap units of each zoom.
  EXPECT_EQ(a.Location(), (TFloatRect{88, 94, 112, 118}));
  EXPECT_EQ(b.Location(), (TFloatRect{76, 88, 100, 112}));
}

TEST_F(AudioItemTest, FreeingTheContextStopsItsRunningNote) {
  std::array<qint16, 160> block{};
  const char* const data = reinterpret_cast<const char*>(block.data());
  for (const bool recording : {true, false}) {
    auto context = std::make_unique<T2DDrawContext>();
    T2DLayerBase host;
    host.SetDrawContext(context.get());
    T2DAudioItem item(&View);
    Dress(item);
    item.SetHost(&host);
    item.CanEdit = true;
    if (!recording) item.SetStream(Slots(100));
    item.OnPlay();
    ASSERT_TRUE(item.Start()) << recording;
    if (recording) context->Voice()->OnSendVoice(context->Voice(), data, 320);
    EXPECT_EQ(item.IsRecord(), recording);
    const QByteArray kept = item.Stream();
    context.reset();
    host.SetDrawContext(nullptr);
    EXPECT_FALSE(item.Start()) << recording;
    EXPECT_FALSE(item.IsActive()) << recording;
    EXPECT_FALSE(item.IsRecord()) << recording;
    EXPECT_EQ(item.CurSize(), 0) << recording;
    // Late reports and a click find no engine; the data stays.
    item.DoSendVoice(nullptr, data, 320);
    item.DoPlayFinished(nullptr);
    item.OnPlay();
    EXPECT_FALSE(item.Start()) << recording;
    EXPECT_EQ(item.Stream(), kept) << recording;
  }
}

TEST_F(AudioItemTest, NoteWithoutAContextNeverStarts) {
  T2DLayerBase bare;
  for (T2DLayerBase* host : {static_cast<T2DLayerBase*>(nullptr), &bare}) {
    for (const bool withData : {true, false}) {
      T2DAudioItem item(&View);
      Dress(item);
      item.SetHost(host);
      item.CanEdit = true;
      if (withData) item.SetStream(Slots(30));
      item.OnPlay();
      EXPECT_FALSE(item.Start()) << (host != nullptr) << withData;
      EXPECT_FALSE(item.IsActive()) << (host != nullptr) << withData;
      item.DoPlayFinished(nullptr);
      EXPECT_EQ(item.CurSize(), 0) << (host != nullptr) << withData;
      item.StopPlaying();
    }
  }
  EXPECT_EQ(Context.Voice(), nullptr) << "no engine was made for them";
}

TEST_F(AudioItemTest, RunningNoteStopsInTheContextItStartedIn) {
  T2DDrawContext other;
  T2DLayerBase otherHost;
  otherHost.SetDrawContext(&other);
  T2DAudioItem item(&View);
  Dress(item);
  item.SetStream(Slots(50));
  item.OnPlay();
  item.SetHost(&otherHost);
  item.OnPlay();
  EXPECT_FALSE(item.Start());
  EXPECT_EQ(Context.ActiveAudioItem(), nullptr);
  EXPECT_EQ(other.ActiveAudioItem(), nullptr);
  EXPECT_EQ(other.Voice(), nullptr);
}

TEST_F(AudioItemTest, ClickOnTheButtonPlaysAndADragDoesNot) {
  T2DAudioItem item(&View);
  Dress(item);
  item.SetStream(Slots(50));
  item.DoMouseDown(&item, TMouseButton::mbLeft, 0, 112, 112);
  item.DoMouseMove(&item, ssLeft, 130, 112);
  item.DoMouseUp(&item, TMouseButton::mbLeft, 0, 115, 112);
  EXPECT_FALSE(item.Start()) << "a drag from the button is no click";
  item.DoMouseDown(&item, TMouseButton::mbLeft, 0, 112, 112);
  item.DoMouseUp(&item, TMouseButton::mbLeft, 0, 112, 112);
  EXPECT_TRUE(item.Start());
  item.DoMouseDown(&item, TMouseButton::mbLeft, 0, 150, 112);
  item.DoMouseUp(&item, TMouseButton::mbLeft, 0, 150, 112);
  EXPECT_TRUE(item.Start()) << "a click beside the button";
  item.StopPlaying();
}

TEST_F(AudioItemTest, JsonKeysInOrderAndDataThroughTheFile) {
  T2DAudioItem item(&View);
  Dress(item);
  const QByteArray data = Slots(40);
  const QString file = Root.path() + "/0.audio";
  item.SetStream(data);
  ASSERT_TRUE(item.AudioSaveToFile(file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), data);
  f.close();
  item.SetFileName(file);
  // The property table gives the order in which a record is read; the writer emits the keys sorted.
  QStringList keys;
  for (const TPropInfo& p : T2DAudioItem::StaticClassInfo().Properties) keys << p.Key;
  const QStringList expected{"thickness", "pencolor",  "left",  "top",    "right",
                             "bottom",    "isminmode", "width", "height", "filename"};
  EXPECT_EQ(keys, expected);
  auto parsed = sketra::json::Parse(item.GetJsonString());
  ASSERT_TRUE(parsed);
  QStringList written;
  for (const auto& member : parsed.Value->AsObject()) written << member.first;
  QStringList sorted = expected;
  sorted.sort();
  EXPECT_EQ(written, sorted);

  T2DAudioItem back(&View);
  ASSERT_TRUE(back.AssignFromJson(item.GetJsonString()));
  EXPECT_EQ(back.FileName(), file);
  EXPECT_EQ(back.Stream(), data);
  back.UpdateorigValue();
  EXPECT_EQ(back.Location(), (TFloatRect{100, 100, 186, 134}));
}

TEST_F(AudioItemTest, UnreadableDataFileRaisesTheLoadError) {
  T2DAudioItem item(&View);
  item.SetStream(Slots(3));
  // A name that is a file but cannot be read through (root may open any ordinary file).
  const QString unreadable = QStringLiteral("/proc/self/mem");
  if (!QFileInfo(unreadable).isFile()) GTEST_SKIP() << "no /proc here";
  try {
    item.SetFileName(unreadable);
    FAIL() << "no error raised";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("加载音频失败:\r\n") + unreadable);
  }
  EXPECT_EQ(item.Stream().size(), 96) << "the data stays as it was";
  // A missing file is no error and keeps the data too.
  item.SetFileName(Root.path() + "/missing.audio");
  EXPECT_EQ(item.Stream().size(), 96);
}

TEST_F(AudioItemTest, CopyingPutsNothingOnTheClipboard) {
  T2DAudioItem item(&View);
  Dress(item);
  item.SetStream(Slots(3));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  item.CopyToClipBoard();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_FALSE(mime->hasFormat(GClipboardFormat));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(AudioItemTest, DrawsBackgroundButtonIndicatorAndCounter) {
  T2DAudioItem item(&View);
  Dress(item);
  item.SetStream(Slots(506));
  TBitmap32 buffer(300, 200);
  item.Paint(buffer);
  EXPECT_EQ(buffer.Pixel(100, 100), 0xFF303030u);  // background
  EXPECT_EQ(buffer.Pixel(111, 110), 0xFF00A000u);  // play image: the note has data
  int white = 0;
  for (int y = 100; y < 134; ++y)
    for (int x = 142; x < 186; ++x) white += RedComponent(buffer.Pixel(x, y)) > 0xC0 ? 1 : 0;
  EXPECT_GT(white, 5) << "the counter is written in white";
}

// For a reader (an export) a voice note is its icon and its length, expanded or collapsed: no
// background, no play button.
TEST_F(AudioItemTest, AReaderSeesTheIconAndTheLength) {
  T2DAudioItem item(&View);
  Dress(item);
  item.SetStream(QByteArray(1618 * 5 + 10, '\x3c'));
  const auto count = [](const TBitmap32& ABuffer, TColor32 AColor) {
    int n = 0;
    for (int y = 0; y < ABuffer.Height(); ++y)
      for (int x = 0; x < ABuffer.Width(); ++x) n += ABuffer.Pixel(x, y) == AColor ? 1 : 0;
    return n;
  };
  for (const bool collapsed : {false, true}) {
    SCOPED_TRACE(collapsed ? "collapsed" : "expanded");
    item.SetIsMinMode(collapsed);
    const TFloatRect r = item.ViewRect();
    for (const bool reader : {false, true}) {
      Context.SetReaderView(reader);
      TBitmap32 buffer(300, 200);
      buffer.Clear(0);
      item.Paint(buffer);
      if (!reader) {
        if (!collapsed) EXPECT_GT(count(buffer, 0xFF303030u), 1000) << "the editor's background";
        continue;
      }
      EXPECT_EQ(count(buffer, 0xFF303030u), 0) << "background drawn for a reader";
      EXPECT_EQ(count(buffer, 0xFF00A000u), 0) << "play button drawn for a reader";
      EXPECT_EQ(count(buffer, 0xFF2060C0u), 24 * 24) << "the icon, whole";
      EXPECT_EQ(buffer.Pixel(static_cast<int>(r.Left) + 1, static_cast<int>(r.Top) + 1), 0xFF2060C0u);
      // The length's box right of the icon, with dark text in it.
      int dark = 0;
      for (int y = static_cast<int>(r.Top); y < static_cast<int>(r.Top) + 24; ++y)
        for (int x = static_cast<int>(r.Left) + 26; x < static_cast<int>(r.Left) + 70; ++x) {
          const TColor32 c = buffer.Pixel(x, y);
          dark += AlphaComponent(c) > 200 && RedComponent(c) < 100 ? 1 : 0;
        }
      EXPECT_GT(dark, 20);
    }
  }
  Context.SetReaderView(false);
}
