#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SheetTestSupport.h"
#include "canvas/TRubberbandLayerEx.h"
#include "canvas/TSheetItemMenu.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DRectangleItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/TTextEditorIntf.h"
#include "platform/layers/TCustomPaintLayer.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
#include "sheets/TSketraLayer.h"

namespace {

class TPlainEditor : public TTextEditorIntf {
 public:
  T2DTextItem* OwnerItem() const override { return FOwner; }
  void SetOwnerItem(T2DTextItem* AItem) override { FOwner = AItem; }
  QString Text() const override { return FText; }
  void SetText(const QString& AText) override { FText = AText; }
  QRect Bounds() const override { return {}; }
  void SetBounds(const QRect&) override {}
  void Show() override { Visible = true; }
  void Hide() override { Visible = false; }
  void SetFocus() override {}
  void MoveCaretToEnd() override {}
  void SetTextFont(const QString&, int) override {}
  bool Visible = false;

 private:
  T2DTextItem* FOwner = nullptr;
  QString FText;
};

class ItemCommandsTest : public SheetFixture {
 protected:
  T2DDrawObjectItem* Rect(TSketraLayer* ASheet, TFloatRect ALocation = {20, 20, 80, 60}) {
    T2DDrawObjectItem* item = ASheet->CreateDrawObject(DS_Rectangle);
    item->SetLocation(ALocation);
    return item;
  }
  QString SavedImage(const QString& AName, int AWidth, int AHeight, const char* AFormat) {
    QImage image(AWidth, AHeight, QImage::Format_ARGB32);
    image.fill(0xFF2040C0u);
    const QString file = FTemp.filePath(AName);
    EXPECT_TRUE(image.save(file, AFormat));
    return file;
  }
  static QStringList Captions(const TItemPopupMenu* AMenu) {
    QStringList out;
    for (int i = 0; AMenu != nullptr && i < AMenu->Count(); ++i) out << AMenu->Caption(i);
    return out;
  }
  // Outlives the panel, which the fixture frees in TearDown.
  TPlainEditor FEditor;
};

TEST_F(ItemCommandsTest, EveryKindGetsItsMenuSharedPerSheet) {
  TSketraLayer* sheet = NewSheet();
  const QStringList base{QStringLiteral("删除")};
  const QStringList rotate{QStringLiteral("删除"), QStringLiteral("默认角度")};
  const QStringList edit{QStringLiteral("删除"), QStringLiteral("编辑")};
  const QStringList picture{QStringLiteral("删除"), QStringLiteral("编辑"), QStringLiteral("默认大小"),
                            QStringLiteral("默认角度")};
  const std::vector<std::pair<T2DDrawStyte, QStringList>> table{
      {DS_Straight, base},    {DS_Arrow, base},         {DS_Rectangle, rotate},  {DS_RoundRect, rotate},
      {DS_CloudRect, rotate}, {DS_Ellipse, rotate},     {DS_AffineLine, rotate}, {DS_Text, edit},
      {DS_ColorText, edit},   {DS_TextRoundRect, edit}, {DS_TextEllipse, edit},  {DS_Picture, picture},
  };
  for (const auto& [kind, captions] : table) {
    T2DDrawObjectItem* first = sheet->CreateDrawObject(kind);
    T2DDrawObjectItem* second = sheet->CreateDrawObject(kind);
    ASSERT_NE(first, nullptr) << kind;
    EXPECT_EQ(Captions(first->PopupMenu), captions) << kind;
    EXPECT_EQ(first->PopupMenu, second->PopupMenu) << kind;
  }
  TSketraLayer* other = NewSheet(12);
  EXPECT_NE(other->CreateDrawObject(DS_Rectangle)->PopupMenu, FPanel->ItemMenu(sheet, TItemMenuKind::Rotate));
}

TEST_F(ItemCommandsTest, RightClickOpensTheMenuThroughThePanelUnlessADrawingToolIsActive) {
  TSketraLayer* sheet = NewSheet();
  FPanel->SetInited();
  T2DDrawObjectItem* item = Rect(sheet);
  TSheetItemMenu* shown = nullptr;
  QPoint at;
  FPanel->OnShowItemMenu = [&](TSheetItemMenu* AMenu, int X, int Y) {
    shown = AMenu;
    at = QPoint(X, Y);
  };
  auto rightClick = [&] {
    FPanel->Layers().MouseDown(TMouseButton::mbRight, {}, 50, 40);
    FPanel->Layers().MouseUp(TMouseButton::mbRight, {}, 50, 40);
  };
  rightClick();
  ASSERT_EQ(shown, FPanel->ItemMenu(sheet, TItemMenuKind::Rotate));
  EXPECT_EQ(shown->Tag(), item);
  EXPECT_EQ(at, QPoint(50, 40));

  for (T2DDrawStyte tool : {DS_Pen, DS_Eraser, DS_Handle}) {
    shown = nullptr;
    FPanel->SetDrawStyte(tool);
    rightClick();
    EXPECT_EQ(shown, nullptr) << tool;
    EXPECT_EQ(FPanel->Layers().MouseListener(), nullptr) << tool;
  }
}

TEST_F(ItemCommandsTest, DeleteRemovesTheCurrentItemAndCanBeUndone) {
  TSketraLayer* sheet = NewSheet();
  FPanel->SetInited();
  T2DDrawObjectItem* item = Rect(sheet);
  std::vector<void*> senders;
  FPanel->OnDrawObject = [&](void* Sender) { senders.push_back(Sender); };
  FPanel->SetCurDrawObject(item);
  TSheetItemMenu* menu = FPanel->ItemMenu(sheet, TItemMenuKind::Rotate);
  menu->SetItemTags(item);
  menu->Execute(0);
  EXPECT_EQ(sheet->DrawObjectList().Count(), 0);
  EXPECT_EQ(FPanel->CurDrawObject(), nullptr);
  ASSERT_FALSE(senders.empty());
  EXPECT_EQ(senders.back(), nullptr);
  // The tag still names the deleted item: the other commands leave it alone.
  static_cast<T2DRectangleItem*>(item)->SetAngle(30);
  menu->Execute(1);
  EXPECT_EQ(static_cast<T2DRectangleItem*>(item)->Angle(), 30);
  sheet->Undo();
  EXPECT_EQ(sheet->DrawObjectList().Count(), 1);
}

TEST_F(ItemCommandsTest, CommandsChangeItemsOnlyOnTheCreatorsSheet) {
  const QString png = SavedImage(QStringLiteral("p.png"), 100, 80, "PNG");
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "own sheet" : "another user's sheet");
    TSketraLayer* sheet = NewSheet(own ? 21 : 22, own ? FCloud.Me : FCloud.Me + 1);
    auto* rect = static_cast<T2DRectangleItem*>(Rect(sheet));
    rect->SetAngle(45);
    auto* picture = static_cast<T2DPictureItem*>(sheet->CreateDrawObject(DS_Picture));
    picture->SetFileName(png);
    picture->SetLocation(TFloatRect{10, 10, 60, 50});
    picture->SetAngle(20);
    sheet->SetModified(false);

    TSheetItemMenu* rotate = FPanel->ItemMenu(sheet, TItemMenuKind::Rotate);
    rotate->SetItemTags(rect);
    rotate->Execute(1);
    TSheetItemMenu* pictures = FPanel->ItemMenu(sheet, TItemMenuKind::Picture);
    pictures->SetItemTags(picture);
    pictures->Execute(2);
    pictures->Execute(3);

    EXPECT_EQ(rect->Angle(), own ? 0 : 45);
    EXPECT_EQ(picture->Angle(), own ? 0 : 20);
    // Its own pixel size, not the bitmap's with the PNG margin.
    EXPECT_EQ(picture->Location(), own ? (TFloatRect{10, 10, 110, 90}) : (TFloatRect{10, 10, 60, 50}));
    EXPECT_EQ(sheet->Modified(), own);
  }
}

TEST_F(ItemCommandsTest, EditOpensTheEditorOnTextAndRaisesThePicturesEditEvent) {
  TPlainEditor& editor = FEditor;
  FPanel->SetEditor(&editor);
  TSketraLayer* sheet = NewSheet();
  auto* text = static_cast<T2DTextItem*>(FPanel->Add2DControl(CS_ColorText, 30, 30));
  ASSERT_NE(text, nullptr);
  text->SetText(QStringLiteral("注释"));
  TSheetItemMenu* menu = FPanel->ItemMenu(sheet, TItemMenuKind::Edit);
  menu->SetItemTags(text);
  menu->Execute(1);
  EXPECT_TRUE(text->IsEditMode());
  EXPECT_TRUE(editor.Visible);
  EXPECT_EQ(editor.OwnerItem(), text);
  EXPECT_EQ(editor.Text(), QStringLiteral("注释"));

  auto* picture = static_cast<T2DPictureItem*>(sheet->CreateDrawObject(DS_Picture));
  T2DDrawObjectItem* edited = nullptr;
  picture->OnEditEvent = [&](T2DDrawObjectItem* Sender) { edited = Sender; };
  TSheetItemMenu* pictures = FPanel->ItemMenu(sheet, TItemMenuKind::Picture);
  pictures->SetItemTags(picture);
  pictures->Execute(1);
  EXPECT_EQ(edited, picture);
  pictures->Execute(99);  // no such entry: nothing
}

TEST_F(ItemCommandsTest, UndoneDeletionComesBackOnTopOfItsSheetButBelowLaterSheets) {
  TSketraLayer* sheet = NewSheet();
  FPanel->SetInited();
  T2DDrawObjectItem* a = Rect(sheet);
  T2DDrawObjectItem* b = Rect(sheet, {40, 40, 90, 90});
  TSketraLayer* upper = NewSheet(12);
  FPanel->SetCurPaperLayer(sheet);
  FPanel->SetCurDrawObject(a);
  sheet->DeleteSelectObject();
  sheet->Undo();
  ASSERT_EQ(sheet->DrawObjectList().IndexOf(a), 1);
  EXPECT_GT(a->Index(), b->Index());
  EXPECT_LT(a->Index(), upper->BGLayer()->Index());
  // Redo and undo again: still right above b.
  sheet->Redo();
  sheet->Undo();
  EXPECT_EQ(a->Index(), b->Index() + 1);
}

// Four sheets, each with two ink tiles, three items in a row of its own and a removed item; the
// current sheet (the last one made) moved down to second from the bottom, as a reorder of the list
// can leave it.
class SheetStackingTest : public ItemCommandsTest {
 protected:
  TSketraLayer* BuildStack() {
    FPanel = MakePanel();
    FPanel->SetInited();
    for (int s = 0; s < 4; ++s) {
      TSketraLayer* sheet = NewSheet(11 + s);
      sheet->CreateLineLayer(1, 0);
      sheet->CreateLineLayer(0, 0);
      const auto y = static_cast<TFloat>(10 + 35 * s);
      for (int k = 0; k < 4; ++k) {
        const auto x = static_cast<TFloat>(10 + 70 * k);
        Rect(sheet, {x, y, x + 50, y + 25});
      }
      sheet->Undo();
    }
    FPanel->MovePaperLayer(3, 1);
    return FPanel->CurPaperLayer();
  }

  // Checks the whole stack, bottom first: the sheets in list order, each its wash, its ink tiles by
  // index, its removed items, then its live items in list order but for ARaised, which lie on top in
  // the order they were raised; the frame over them all. A press or a stroke raises nothing: only the
  // order of the lists counts.
  void ExpectStacked(const std::vector<const T2DDrawObjectItem*>& ARaised = {}) const {
    std::vector<std::pair<const TCustomLayer*, std::string>> expected;
    for (const TSketraLayer* sheet : FPanel->PaperLayerList()) {
      const std::string id = std::to_string(sheet->Config()->PaperID());
      expected.emplace_back(sheet->BGLayer(), id + " wash");
      for (int i = 0; i < sheet->LineLayerCount(); ++i)
        if (sheet->LineLayer(i) != nullptr)
          expected.emplace_back(sheet->LineLayer(i), id + " ink " + std::to_string(i));
      for (int i = 0; i < sheet->CacheObjectList().Count(); ++i)
        expected.emplace_back(sheet->CacheObjectList()[i], id + " removed " + std::to_string(i));
      std::vector<std::pair<const TCustomLayer*, std::string>> raised(ARaised.size());
      for (int i = 0; i < sheet->DrawObjectList().Count(); ++i) {
        const T2DDrawObjectItem* item = sheet->DrawObjectList()[i];
        std::pair<const TCustomLayer*, std::string> entry{item, id + " item " + std::to_string(i)};
        const auto at = std::find(ARaised.begin(), ARaised.end(), item);
        if (at != ARaised.end())
          raised[static_cast<size_t>(at - ARaised.begin())] = std::move(entry);
        else
          expected.push_back(std::move(entry));
      }
      for (auto& entry : raised)
        if (entry.first != nullptr) expected.push_back(std::move(entry));
    }
    expected.emplace_back(FPanel->RBLayer(), "frame");
    const std::map<const TCustomLayer*, std::string> names(expected.begin(), expected.end());
    std::vector<std::string> want, have;
    for (const auto& [layer, name] : expected) want.push_back(name);
    const TLayerCollection& layers = FPanel->Layers();
    for (int i = 0; i < layers.Count(); ++i) {
      const auto it = names.find(layers.Items(i));
      have.push_back(it != names.end() ? it->second : "a layer of no sheet");
    }
    EXPECT_EQ(have, want);
  }

  // Presses the sheet's oldest live item with the move tool and lets go.
  T2DDrawObjectItem* PressOldest(TSketraLayer* ASheet) {
    T2DDrawObjectItem* item = ASheet->DrawObjectList().First();
    const TFloatRect r = item->Location();
    const int x = static_cast<int>(r.Left) + 10, y = static_cast<int>(r.Top) + 10;
    EXPECT_EQ(FPanel->Layers().FindLayerAtPos(x, y), item);
    FPanel->SetDrawStyte(DS_Move);
    FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, x, y);
    FPanel->MouseUp(TMouseButton::mbLeft, 0, x, y);
    // The list, which is what is saved, keeps its order, and the stack with it.
    EXPECT_EQ(ASheet->DrawObjectList().First(), item);
    return item;
  }
};

TEST_F(SheetStackingTest, ANewItemLiesOnTopOfItsOwnSheetAndAPressedOneStaysWhereItIsStored) {
  using TRaised = std::vector<const T2DDrawObjectItem*>;
  struct TCase {
    const char* What;
    // Acts on the current sheet and gives the items that must lie on top of it, the topmost last.
    std::function<TRaised(TSketraLayer*)> Act;
  };
  auto draw = [this](TSketraLayer* ASheet) {
    FPanel->SetDrawStyte(DS_Rectangle);
    FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, 150, 160);
    FPanel->MouseMove(ssLeft, 190, 185);
    FPanel->MouseUp(TMouseButton::mbLeft, 0, 190, 185);
    EXPECT_EQ(FPanel->CurDrawObject(), ASheet->DrawObjectList().Last());
    return ASheet->DrawObjectList().Last();
  };
  const std::vector<TCase> cases{
      {"a rectangle drawn with the mouse", [&](TSketraLayer* ASheet) -> TRaised { return {draw(ASheet)}; }},
      {"an item copied and pasted",
       [this](TSketraLayer* ASheet) -> TRaised {
         FPanel->SetCurDrawObject(ASheet->DrawObjectList().First());
         ASheet->CopyToClipBoard();
         ASheet->CopyFromClipBoard();
         return {ASheet->DrawObjectList().Last()};
       }},
      {"text pasted as a note",
       [](TSketraLayer* ASheet) -> TRaised {
         QGuiApplication::clipboard()->setText(QStringLiteral("north wall"));
         ASheet->CopyFromClipBoard();
         return {ASheet->DrawObjectList().Last()};
       }},
      {"an item made elsewhere and adopted",
       [](TSketraLayer* ASheet) -> TRaised {
         ASheet->AdoptDrawObject(CreateDrawObjectItem(DS_Ellipse, nullptr));
         return {ASheet->DrawObjectList().Last()};
       }},
      {"the sheet loaded again from its archive",
       [this](TSketraLayer* ASheet) -> TRaised {
         const QString archive = FTemp.filePath(QStringLiteral("again.zip"));
         EXPECT_TRUE(ASheet->WriteArchive(archive));
         ASheet->LoadArchive(archive, FTemp.path() + QLatin1Char('/'));
         EXPECT_EQ(ASheet->DrawObjectList().Count(), 3);
         return {};
       }},
      {"an older item pressed with the move tool",
       [this](TSketraLayer* ASheet) -> TRaised {
         T2DDrawObjectItem* item = PressOldest(ASheet);
         EXPECT_EQ(FPanel->CurDrawObject(), item);
         return {};
       }},
      // Looking at another user's sheet moves nothing, not even in the view's stack.
      {"an older item pressed on a sheet the user may not edit stays where it lies",
       [this](TSketraLayer* ASheet) -> TRaised {
         ASheet->Config()->SetCreatorOstrelID(FCloud.Me + 1);
         PressOldest(ASheet);
         return {};
       }},
      {"a rectangle drawn after an older item was pressed",
       [&](TSketraLayer* ASheet) -> TRaised {
         PressOldest(ASheet);
         return {draw(ASheet)};
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSketraLayer* sheet = BuildStack();
    ASSERT_EQ(FPanel->PaperLayerList().IndexOf(sheet), 1);
    ExpectStacked();
    TBitmap32 view;
    FPanel->PaintView(view);
    ExpectStacked(c.Act(sheet));
    // What moved in the stack reached the view's caches.
    FPanel->PaintView(view);
    TBitmap32 scratch;
    FPanel->PaintViewFromScratch(scratch);
    EXPECT_TRUE(view.Image() == scratch.Image());
  }
}

// A pen stroke on a sheet under others: the ink tiles it draws into, the one it had and the one it
// makes, lie over the sheet's wash and its tiles before them and under its items, as a load of the
// sheet lays them, and under the sheets above it and the frame.
TEST_F(SheetStackingTest, InkDrawnOnASheetUnderOthersStaysUnderItsItems) {
  TSketraLayer* sheet = BuildStack();
  TBitmap32 view;
  FPanel->PaintView(view);
  // Down column 1 from a gap between the items: tile 1 (row 0) is there, tile 4 (row 1) is not.
  ASSERT_EQ(sheet->LineLayer(4), nullptr);
  quint32 tick = 1000;
  FPanel->TickCount = [&tick] { return tick; };
  FPanel->SetDrawStyte(DS_Pen);
  FPanel->MouseDown(TMouseButton::mbLeft, ssLeft, 140, 40);
  for (int y = 50; y <= 180; y += 10) {
    tick += 10;
    FPanel->MouseMove(ssLeft, 140, y);
  }
  FPanel->MouseUp(TMouseButton::mbLeft, 0, 140, 180);
  FPanel->PaintView(view);
  ASSERT_NE(sheet->LineLayer(1), nullptr);
  ASSERT_NE(sheet->LineLayer(4), nullptr);
  ExpectStacked();

  TBitmap32 scratch;
  FPanel->PaintViewFromScratch(scratch);
  EXPECT_TRUE(view.Image() == scratch.Image());
  FPanel->TickCount = nullptr;
}

class PicturePlacementTest : public ItemCommandsTest {};

TEST_F(PicturePlacementTest, ClipboardPicturesStepBy30AndRestartAtTheVisibleEdge) {
  NewSheet();
  QImage image(40, 30, QImage::Format_ARGB32);
  image.fill(0xFF00A000u);
  QGuiApplication::clipboard()->setImage(image);
  std::vector<TFloatRect> placed;
  for (int i = 0; i < 4; ++i) {
    auto* item = static_cast<T2DPictureItem*>(FPanel->Add2DControl(CS_ClipBoardPicture, 0, 0));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(QFile::exists(item->FileName()));
    EXPECT_TRUE(item->FileName().startsWith(FPanel->ProjectPath() + QStringLiteral("_tmp_")));
    EXPECT_EQ(item->Width(), 40);
    placed.push_back(item->Location());
  }
  // Centred on the 300 x 200 picture, then 30 further each time.
  EXPECT_EQ(placed[0], (TFloatRect{130, 85, 170, 115}));
  EXPECT_EQ(placed[1], (TFloatRect{160, 115, 200, 145}));
  EXPECT_EQ(placed[2], (TFloatRect{190, 145, 230, 175}));
  // The next would pass the bottom: it starts again at the top of the visible part.
  EXPECT_EQ(placed[3], (TFloatRect{220, 0, 260, 30}));
  EXPECT_NE(placed[0], placed[1]);
  // Scrolling starts over.
  FPanel->SetScrollPosition(1, 0);
  EXPECT_EQ(FPanel->ObjectOffset(), (TFloatPoint{0, 0}));
}

TEST_F(PicturePlacementTest, DroppedFilesPlaceOnlyPictures) {
  TSketraLayer* sheet = NewSheet();
  FPanel->SetInited();
  const QString txt = FTemp.filePath(QStringLiteral("notes.txt"));
  QFile(txt).open(QIODevice::WriteOnly);
  const QString png = SavedImage(QStringLiteral("Photo.PNG"), 50, 40, "PNG");
  QStringList fired;
  FPanel->OnDropFile = [&](const QString& AName) { fired << AName; };
  FPanel->DropFiles({txt, png});
  EXPECT_EQ(fired, QStringList{png});
  ASSERT_EQ(sheet->DrawObjectList().Count(), 1);
  auto* item = static_cast<T2DPictureItem*>(sheet->DrawObjectList()[0]);
  EXPECT_EQ(item->FileName(), png);
  EXPECT_EQ(item->DefaultWidth(), 54);  // PNG margin of 2 on each side
  // The margin is the bitmap's: the item keeps the picture's own size, and stores it.
  EXPECT_EQ(item->Width(), 50);
  EXPECT_EQ(item->Height(), 40);
  EXPECT_TRUE(item->JsonString().contains(QStringLiteral("\"height\":40.,")));
  EXPECT_TRUE(item->JsonString().contains(QStringLiteral("\"width\":50.}")) ||
              item->JsonString().contains(QStringLiteral("\"width\":50.,")))
      << item->JsonString().toStdString();
  // Placed at the bitmap's size, as the view draws it.
  EXPECT_EQ(item->Location().Right - item->Location().Left, 54);
  EXPECT_EQ(FPanel->CurDrawObject(), item);
  EXPECT_TRUE(sheet->Modified());
  EXPECT_TRUE(FPanel->DropedFile().isEmpty());
}

TEST_F(PicturePlacementTest, ChosenPictureOrNothing) {
  TSketraLayer* sheet = NewSheet();
  FPanel->SetInited();
  const QString bmp = SavedImage(QStringLiteral("plan.bmp"), 60, 20, "BMP");
  const QString broken = FTemp.filePath(QStringLiteral("broken.png"));
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG not really");
  }
  QString choice;
  FPanel->OnChoosePicture = [&] { return choice; };
  struct TCase {
    QString File;
    bool Placed;
  };
  // Cancelled, missing, undecodable, then a real picture.
  for (const TCase& c : {TCase{QString(), false}, TCase{FTemp.filePath(QStringLiteral("gone.png")), false},
                         TCase{broken, false}, TCase{bmp, true}}) {
    choice = c.File;
    const int before = sheet->DrawObjectList().Count();
    T2DDrawObjectItem* item = FPanel->Add2DControl(CS_Picture, 0, 0);
    EXPECT_EQ(item != nullptr, c.Placed) << c.File.toStdString();
    EXPECT_EQ(sheet->DrawObjectList().Count(), before + (c.Placed ? 1 : 0));
    EXPECT_EQ(sheet->CanUndo(), c.Placed);
  }
}

}  // namespace
