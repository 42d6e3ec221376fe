// The same state draws the same: whichever rows were clicked, hidden, shown or moved before, and
// whatever was drawn, pressed, undone or loaded again, the view shows the sheets in list order (bottom
// first), each sheet as its wash, then its ink tiles, then its items in their stored order, with the
// selection frame over them all. Random sequences of what a person does in the window, each checked
// against a paint from scratch and against a paint of the stack laid out again from the model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "canvas/T2DDrawPanel.h"
#include "canvas/TRubberbandLayerEx.h"
#include "cloud/CloudClasses.h"
#include "cloud/TSketraCloud.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DLineItem.h"
#include "editor/TOstrelPaperEditor.h"
#include "editor/TPaperListBox.h"
#include "platform/layers/TCustomPaintLayer.h"
#include "platform/layers/TLayerCollection.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSketraLayer.h"
#include "tests/editor/ModalDriver.h"
#include "tests/editor/OfflineEditor.h"
#include "tests/host/ScopedEnv.h"

namespace {

constexpr qint32 kMe = 7;
constexpr qint32 kOther = 8;
constexpr int kRow = 68;
// Zoom steps of 50 %, 100 % and 200 %.
constexpr int kZooms[] = {1, 3, 4};

// The first pixel where two views differ, as text; empty when they agree.
std::string FirstDifference(const TBitmap32& A, const TBitmap32& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return "the sizes differ";
  const QImage& a = A.Image();
  const QImage& b = B.Image();
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const quint32*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const quint32*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (ra[x] != rb[x])
        return QStringLiteral("(%1, %2): %3 against %4")
            .arg(x)
            .arg(y)
            .arg(ra[x], 8, 16, QLatin1Char('0'))
            .arg(rb[x], 8, 16, QLatin1Char('0'))
            .toStdString();
  }
  return {};
}

class PaperStackViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCloudClasses();
    InitializeDrawObjects();
  }

  void SetUp() override {
    FEditor = OpenOfflineEditor(FData, FEnv, kMe);
    ASSERT_NE(FEditor, nullptr);
    // A pattern, so that a misplaced picture shows through the washes.
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, 90));
    const std::unique_ptr<TRspDownPaperProject> info = FEditor->Cloud().PaperProjectInfo();
    const QString file = TSketraCloud::BaseFileName(info->ProjectID(), info->FileType());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(image.save(file, "PNG"));
    FEditor->ProjectLoad().DoProjectDownFinish(&FEditor->Cloud(), 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FEditor->ProjectLoad().IsProjectLoading(); }, 10000));
    ASSERT_TRUE(FEditor->IsAllowWork());
    // The offer of drafts that follows a load finds none yet.
    QCoreApplication::processEvents();
    FEditor->SheetList().ShowPaperList(true);
    // Several ink tiles a sheet, so that their place among the sheet's layers counts.
    FTileSize = LineTileSize;
    LineTileSize = 128;
    // A small view keeps the many paints of the test quick; the widget is not painted meanwhile.
    Panel()->SetViewSize(241, 181);
    Panel()->TickCount = [this] { return FTick; };
  }

  void TearDown() override {
    FEditor.reset();
    LineTileSize = FTileSize;
  }

  T2DDrawPanel* Panel() const { return FEditor->DrawPanel(); }
  TPaperListBox* List() const { return FEditor->SheetList().PaperListBox(); }
  int Count() const { return Panel()->PaperLayerList().Count(); }

  void Send(QEvent::Type AType, const QPoint& APos) {
    const Qt::MouseButtons held =
        AType == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(AType, APos, List()->mapToGlobal(APos),
                  AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(List(), &e);
  }
  void Click(const QPoint& APos) {
    Send(QEvent::MouseButtonPress, APos);
    Send(QEvent::MouseButtonRelease, APos);
  }
  void DragRow(int AFrom, int ATo) {
    const QPoint from(150, AFrom * kRow + 30), to(150, ATo * kRow + 30);
    Send(QEvent::MouseButtonPress, from);
    Send(QEvent::MouseMove, from + QPoint(0, 20));
    Send(QEvent::MouseMove, to);
    Send(QEvent::MouseButtonRelease, to);
  }

  // A left-button gesture on the view with the panel's mouse handlers, 40 ms between its points.
  void Gesture(T2DDrawStyte ATool, const std::vector<QPoint>& APath) {
    Panel()->SetDrawStyte(ATool);
    Panel()->MouseDown(TMouseButton::mbLeft, ssLeft, APath.front().x(), APath.front().y());
    for (size_t i = 1; i < APath.size(); ++i) {
      FTick += 40;
      Panel()->MouseMove(ssLeft, APath[i].x(), APath[i].y());
    }
    FTick += 40;
    Panel()->MouseUp(TMouseButton::mbLeft, 0, APath.back().x(), APath.back().y());
  }

  // Three or four sheets, one of them sometimes another user's, each with ink over several tiles and
  // items that overlap those of the sheets next to it; the list settles as after a project load.
  void MakeSheets(std::mt19937& ARandom) {
    while (Count() > 0) Panel()->Remove2DLayer(Panel()->PaperLayerList()[0]);
    const int sheets = 3 + static_cast<int>(ARandom() % 2);
    const int other = static_cast<int>(ARandom() % 6);
    const T2DDrawStyte kinds[] = {DS_Rectangle, DS_Ellipse, DS_RoundRect, DS_Straight, DS_Arrow};
    for (int s = 0; s < sheets; ++s) {
      // Translucent and opaque washes alike.
      const quint32 alpha = s % 2 == 0 ? 0x50u : 0xA0u;
      TSketraLayer* sheet = Panel()->Create2DLayer(alpha << 24 | (0x00E03010u >> (s * 3)));
      sheet->Config()->SetPaperID(11 + s);
      sheet->Config()->SetCreatorOstrelID(s == other ? kOther : kMe);
      sheet->Config()->SetPaperName(QString(QChar(u'A' + s)));
      T2DLineItem* line = sheet->DrawLineObject();
      line->Clear();
      line->SetCurPenStyte();
      for (int x = 0; x < 400; x += 25)
        line->AddPoint(static_cast<float>(x),
                       static_cast<float>(40 + s * 60 + static_cast<int>(ARandom() % 50)));
      sheet->SetLineDirty(true);
      sheet->FlushLine();
      line->Clear();
      const int items = 2 + static_cast<int>(ARandom() % 3);
      for (int k = 0; k < items; ++k) {
        T2DDrawObjectItem* item = sheet->CreateDrawObject(kinds[ARandom() % std::size(kinds)]);
        ASSERT_NE(item, nullptr);
        const auto x = static_cast<TFloat>(ARandom() % 320);
        const auto y = static_cast<TFloat>(ARandom() % 240);
        item->SetLocation(TFloatRect{x, y, x + 40 + static_cast<TFloat>(ARandom() % 60), y + 50});
        if (auto* affine = dynamic_cast<T2DAffineItem*>(item); affine != nullptr && k % 2 == 1)
          affine->SetAngle(30);
      }
    }
    Panel()->SelectNextCurPaperLayer();
    FEditor->SheetList().RefreshPaperList();
    FEditor->ToolBar().UpdateControl();
  }

  // The stack as the model says it lies: the sheets in list order, each its wash, its ink tiles by
  // index, its removed and its live items in list order; whatever else (the frame) over them.
  std::vector<TCustomLayer*> ModelOrder() const {
    std::vector<TCustomLayer*> order;
    for (const TSketraLayer* sheet : Panel()->PaperLayerList()) {
      order.push_back(sheet->BGLayer());
      for (int i = 0; i < sheet->LineLayerCount(); ++i)
        if (sheet->LineLayer(i) != nullptr) order.push_back(sheet->LineLayer(i));
      for (T2DDrawObjectItem* item : sheet->CacheObjectList()) order.push_back(item);
      for (T2DDrawObjectItem* item : sheet->DrawObjectList()) order.push_back(item);
    }
    const std::unordered_set<const TCustomLayer*> known(order.begin(), order.end());
    const TLayerCollection& layers = Panel()->Layers();
    for (int i = 0; i < layers.Count(); ++i)
      if (known.count(layers.Items(i)) == 0) order.push_back(layers.Items(i));
    return order;
  }

  // The view painted from scratch with the layers laid out as the model says, then put back as they
  // were; none of the layers hears of it, so the view's caches do not either.
  TBitmap32 PaintedInModelOrder() {
    TLayerCollection& layers = Panel()->Layers();
    std::vector<TCustomLayer*> was;
    for (int i = 0; i < layers.Count(); ++i) was.push_back(layers.Items(i));
    const std::vector<TCustomLayer*> model = ModelOrder();
    EXPECT_EQ(model.size(), was.size()) << "every layer belongs to a sheet or is the frame";
    auto layOut = [&](const std::vector<TCustomLayer*>& AOrder) {
      auto change = std::exchange(layers.OnLayerChange, nullptr);
      auto any = std::exchange(layers.OnChange, nullptr);
      for (size_t i = 0; i < AOrder.size(); ++i) AOrder[i]->SetIndex(static_cast<int>(i));
      layers.OnLayerChange = std::move(change);
      layers.OnChange = std::move(any);
    };
    layOut(model);
    TBitmap32 painted;
    Panel()->PaintViewFromScratch(painted);
    layOut(was);
    return painted;
  }

  // The incremental view against a paint from scratch (what the caches keep) and that against the
  // stack laid out from the model (the stacking rule). An empty text when both agree.
  std::string CheckView() {
    Panel()->PaintView(FView);
    TBitmap32 scratch;
    Panel()->PaintViewFromScratch(scratch);
    if (std::string d = FirstDifference(FView, scratch); !d.empty())
      return "kept view against a fresh paint " + d;
    const TBitmap32 model = PaintedInModelOrder();
    if (std::string d = FirstDifference(scratch, model); !d.empty())
      return "the stack against the model's order " + d;
    return {};
  }

  QPoint RandomViewPoint(std::mt19937& ARandom) const {
    return QPoint(static_cast<int>(ARandom() % static_cast<unsigned>(Panel()->ViewWidth())),
                  static_cast<int>(ARandom() % static_cast<unsigned>(Panel()->ViewHeight())));
  }

  // One thing a person does, chosen at random; says what it was.
  std::string Act(std::mt19937& ARandom) {
    const int rows = Count();
    const int row = static_cast<int>(ARandom() % static_cast<unsigned>(rows));
    const std::string r = std::to_string(row);
    switch (ARandom() % 13) {
      case 0:
      case 1:
        Click(QPoint(150, row * kRow + 30));
        return "click row " + r;
      case 2:
      case 3:
        Click(QPoint(10, row * kRow + 30));
        return "eye of row " + r;
      case 4: {
        const int to = static_cast<int>(ARandom() % static_cast<unsigned>(rows));
        DragRow(row, to);
        return "drag row " + r + " to row " + std::to_string(to);
      }
      case 5: {
        Click(QPoint(150, row * kRow + 30));
        const unsigned which = ARandom() % 4;
        if (which == 0) FEditor->SheetList().nUpClick();
        if (which == 1) FEditor->SheetList().nDownClick();
        if (which == 2) FEditor->SheetList().nTopClick();
        if (which == 3) FEditor->SheetList().nBottomClick();
        return "row " + r +
               (which == 0   ? " up"
                : which == 1 ? " down"
                : which == 2 ? " to the top"
                             : " to the bottom");
      }
      case 6: {
        std::vector<QPoint> path{RandomViewPoint(ARandom)};
        for (int i = 0; i < 4; ++i)
          path.push_back(path.back() + QPoint(static_cast<int>(ARandom() % 41) - 20, 15));
        Gesture(DS_Pen, path);
        return "pen stroke from (" + std::to_string(path[0].x()) + ", " + std::to_string(path[0].y()) + ")";
      }
      case 7: {
        const QPoint from = RandomViewPoint(ARandom);
        const T2DDrawStyte tool = ARandom() % 2 == 0 ? DS_Rectangle : DS_Ellipse;
        Gesture(tool, {from, from + QPoint(20, 10), from + QPoint(45, 35)});
        return std::string(tool == DS_Rectangle ? "rectangle" : "ellipse") + " at (" +
               std::to_string(from.x()) + ", " + std::to_string(from.y()) + ")";
      }
      case 8: {
        // An item of a shown sheet pressed in its middle with the move tool, and mostly dragged.
        std::vector<const T2DDrawObjectItem*> shown;
        for (const TSketraLayer* sheet : Panel()->PaperLayerList())
          if (sheet->Visible())
            for (const T2DDrawObjectItem* item : sheet->DrawObjectList()) shown.push_back(item);
        if (shown.empty()) return "nothing to press";
        const TFloatRect at = Panel()->Layers().BitmapToView(shown[ARandom() % shown.size()]->Location());
        const QPoint from(static_cast<int>((at.Left + at.Right) / 2),
                          static_cast<int>((at.Top + at.Bottom) / 2));
        const QPoint by(static_cast<int>(ARandom() % 31) - 15, static_cast<int>(ARandom() % 31) - 15);
        Gesture(DS_Move, {from, from + by});
        return "press at (" + std::to_string(from.x()) + ", " + std::to_string(from.y()) +
               ") with the move tool, by (" + std::to_string(by.x()) + ", " + std::to_string(by.y()) + ")";
      }
      case 9: {
        const QPoint at = RandomViewPoint(ARandom);
        Gesture(DS_Eraser, {at, at + QPoint(12, 4)});
        return "eraser at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")";
      }
      case 10:
      case 11:
        if (ARandom() % 3 == 0) {
          FEditor->ToolBar().btnBackPicClick();
          return "redo";
        }
        FEditor->ToolBar().btnUndoPicClick();
        return "undo";
      default: {
        // Read again from its own archive, as a restored draft or a new download is.
        TSketraLayer* sheet = FEditor->SheetList().PaperOfRow(row);
        const QString archive = FData.filePath(QStringLiteral("again.zip"));
        if (!sheet->WriteArchive(archive)) return "row " + r + " could not be written";
        sheet->LoadArchive(archive, Panel()->ProjectPath());
        FEditor->ToolBar().UpdateControl();
        return "row " + r + " loaded again";
      }
    }
  }

  QTemporaryDir FData;
  TOfflineEditorEnv FEnv;
  std::unique_ptr<TOstrelPaperEditor> FEditor;
  TBitmap32 FView;
  quint32 FTick = 1000;
  quint32 FTileSize = 0;
};

TEST_F(PaperStackViewTest, TheSameStateDrawsTheSameWhateverWasDoneBefore) {
  const char* given = std::getenv("SKETRA_STACKING_SEED");
  const unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 9u;
  std::mt19937 random(seed);
  const int sequences = 500;
  for (int n = 0; n < sequences; ++n) {
    MakeSheets(random);
    if (HasFatalFailure()) return;
    std::vector<std::string> steps;
    Panel()->ChangeScale(kZooms[random() % std::size(kZooms)]);
    steps.push_back("zoom step " + std::to_string(Panel()->ScaleIndex()));
    auto fail = [&](const std::string& AWhy) {
      std::string all;
      for (const std::string& step : steps) all += "\n  " + step;
      ADD_FAILURE() << "seed " << seed << " (SKETRA_STACKING_SEED), sequence " << n << ": " << AWhy
                    << "\nafter:" << all;
    };
    const int length = 3 + static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i) {
      steps.push_back(Act(random));
      // The window repaints after each event; now and then the view is checked there and then.
      Panel()->PaintView(FView);
      if (random() % 4 == 0) {
        if (const std::string why = CheckView(); !why.empty()) return fail(why);
      }
    }
    for (const int zoom : kZooms) {
      Panel()->ChangeScale(zoom);
      steps.push_back("zoom step " + std::to_string(zoom));
      if (const std::string why = CheckView(); !why.empty()) return fail(why);
    }
  }
}

// A draft restored over a sheet lays the sheet's ink and items where loading the sheet lays them:
// under the sheets above it, its ink under its items, without waiting for a click on its row.
TEST_F(PaperStackViewTest, ARestoredDraftLiesWhereTheLoadedSheetLies) {
  std::mt19937 random(5);
  MakeSheets(random);
  for (TSketraLayer* sheet : Panel()->PaperLayerList()) sheet->Config()->SetCreatorOstrelID(kMe);
  const int bottom = Count() - 1;
  TSketraLayer* sheet = FEditor->SheetList().PaperOfRow(bottom);
  Click(QPoint(150, bottom * kRow + 30));
  ASSERT_EQ(Panel()->CurPaperLayer(), sheet);
  // Across the whole view, under the items of its own and of the sheets above.
  Gesture(DS_Pen, {{10, 20}, {80, 60}, {150, 100}, {230, 170}});
  ASSERT_TRUE(sheet->Modified());
  FEditor->Drafts().WriteDrafts(true);
  FEditor->Drafts().FlushDrafts();
  ASSERT_TRUE(QFileInfo::exists(FEditor->Drafts().DraftFileOf(sheet)));
  // Another sheet current, as after a start.
  Click(QPoint(150, 30));
  const TModalLog shown = DriveModals({PressYes()}, [&] { FEditor->Drafts().OfferDrafts(); });
  ASSERT_EQ(shown.size(), 1u)
      << QStringList(shown.begin(), shown.end()).join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("box:发现未保存的硫酸纸草稿"))) << shown[0].toStdString();
  ASSERT_GT(sheet->LineLayerCount(), 0);

  // The sheets' layers lie exactly as the model orders them (the hidden frame may lie anywhere).
  std::vector<TCustomLayer*> model = ModelOrder(), stack;
  model.erase(std::remove(model.begin(), model.end(), Panel()->RBLayer()), model.end());
  for (int i = 0; i < Panel()->Layers().Count(); ++i)
    if (Panel()->Layers().Items(i) != Panel()->RBLayer()) stack.push_back(Panel()->Layers().Items(i));
  EXPECT_TRUE(stack == model);
  for (const int zoom : kZooms) {
    Panel()->ChangeScale(zoom);
    const std::string why = CheckView();
    EXPECT_TRUE(why.empty()) << "zoom step " << zoom << ": " << why;
  }
}

}  // namespace
