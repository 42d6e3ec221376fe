#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include "DrawingTestSupport.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DRectangleItem.h"
#include "drawing/TItemPopupMenu.h"
#include "persistence/ObjectMapper.h"
#include "persistence/TClassRegistry.h"
#include "platform/json/JsonReader.h"
#include "platform/layers/TLayerCollection.h"

namespace {

class TRecordingMenu : public TItemPopupMenu {
 public:
  void SetItemTags(T2DDrawObjectItem* AItem) override { Target = AItem; }
  void PopupAtViewPoint(int X, int Y) override {
    ++Shown;
    At = QPoint(X, Y);
  }
  int Count() const override { return 0; }
  QString Caption(int) const override { return {}; }
  void SetCaption(int, const QString&) override {}
  T2DDrawObjectItem* Target = nullptr;
  int Shown = 0;
  QPoint At;
};

class ItemBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureDrawObjectsInitialized(); }
  TLayerCollection View;
};

QStringList Keys(const TBaseObject& o) {
  QStringList keys;
  for (const TPropInfo& p : o.ClassInfo().Properties) keys << p.Key;
  return keys;
}

}  // namespace

TEST_F(ItemBaseTest, NewItemWritesItsDefaults) {
  T2DRectangleItem item(&View);
  EXPECT_EQ(item.GetJsonString(),
            "{\"angle\":0,\"bottom\":0,\"left\":0,\"pencolor\":\"4294901760\",\"right\":0,\"thickness\":1,"
            "\"top\":0}");
  EXPECT_TRUE(item.Scaled());
}

TEST_F(ItemBaseTest, LocationIsSavedRoundedTiesToEven) {
  T2DRectangleItem item(&View);
  item.SetLocation({10.5f, 20.5f, 30.5f, 40.5f});
  const QString json = item.GetJsonString();
  for (const char* kv : {"\"left\":10", "\"top\":20", "\"right\":30", "\"bottom\":40"})
    EXPECT_TRUE(json.contains(kv)) << kv;
}

TEST_F(ItemBaseTest, LoadingAssignsInitValuesAndMissingKeysReset) {
  T2DRectangleItem item(&View);
  ASSERT_TRUE(item.AssignFromJson(
      "  {\"pencolor\":\"4278190080\",\"left\":5,\"top\":6,\"right\":70,\"bottom\":80}  "));
  EXPECT_EQ(item.Thickness(), 0);  // missing: zero, not the creation default
  EXPECT_EQ(item.PenColor(), "4278190080");
  EXPECT_EQ(item.Location(), TFloatRect());  // not applied until UpdateorigValue
  item.UpdateorigValue();
  EXPECT_EQ(item.Location(), (TFloatRect{5, 6, 70, 80}));
  EXPECT_FALSE(item.AssignFromJson("not json"));
}

TEST_F(ItemBaseTest, UnregisteredClassIsRefused) {
  T2DRectangleItem item(&View);
  item.SetThickness(4);
  TClassRegistry::Instance().UnregisterClass("T2DRectangleItem");
  EXPECT_FALSE(item.AssignFromJson("{\"thickness\":9}"));
  EXPECT_EQ(item.Thickness(), 4);
  RegisterDrawObjectClasses();
  EXPECT_TRUE(item.AssignFromJson("{\"thickness\":9}"));
  EXPECT_EQ(item.Thickness(), 9);
}

TEST_F(ItemBaseTest, BadValueRaisesTheReaderError) {
  T2DRectangleItem item(&View);
  try {
    item.AssignFromJson("{\"thickness\":[1,2]}");
    FAIL() << "no error";
  } catch (const EJsonToObjectError& e) {
    EXPECT_STREQ(e.what(), "JsonToObject Error");
  }
}

TEST_F(ItemBaseTest, HitTestIncludesTheGripSquare) {
  T2DRectangleItem probe(&View);  // the base test through a plain positioned item
  probe.SetLocation({10, 10, 50, 40});
  EXPECT_TRUE(probe.T2DDrawObjectItem::HitTest(10, 10));
  EXPECT_TRUE(probe.T2DDrawObjectItem::HitTest(54, 44));
  EXPECT_FALSE(probe.T2DDrawObjectItem::HitTest(55, 40));
  EXPECT_FALSE(probe.T2DDrawObjectItem::HitTest(9, 20));
}

TEST_F(ItemBaseTest, ClickAndDragAreToldApart) {
  T2DRectangleItem item(&View);
  struct Case {
    std::vector<QPoint> moves;
    bool click;
  };
  const Case cases[] = {{{}, true}, {{QPoint(10, 10)}, true}, {{QPoint(11, 10), QPoint(10, 10)}, false}};
  for (const Case& c : cases) {
    item.DoMouseDown(&item, TMouseButton::mbLeft, ssLeft, 10, 10);
    EXPECT_TRUE(item.IsMouseDown);
    for (const QPoint& p : c.moves) item.DoMouseMove(&item, ssLeft, p.x(), p.y());
    EXPECT_EQ(item.IsClick, c.click);
    item.DoMouseUp(&item, TMouseButton::mbLeft, 0, 10, 10);
    EXPECT_FALSE(item.IsMouseDown);
  }
}

TEST_F(ItemBaseTest, RightReleaseOpensTheMenuUnlessVetoedOrHidden) {
  T2DRectangleItem item(&View);
  TRecordingMenu menu;
  item.PopupMenu = &menu;
  // A plain right-click, no left press held.
  item.DoMouseDown(&item, TMouseButton::mbRight, ssRight, 7, 8);
  EXPECT_FALSE(item.IsMouseDown);
  item.DoMouseUp(&item, TMouseButton::mbRight, 0, 7, 8);
  EXPECT_EQ(menu.Shown, 1);
  EXPECT_EQ(menu.Target, &item);
  EXPECT_EQ(menu.At, QPoint(7, 8));
  item.DoMouseUp(&item, TMouseButton::mbLeft, 0, 7, 8);
  EXPECT_EQ(menu.Shown, 1);
  int asked = 0;
  item.OnPopup = [&](T2DDrawObjectItem*) { return ++asked > 1; };
  item.DoMouseUp(&item, TMouseButton::mbRight, 0, 7, 8);
  EXPECT_EQ(menu.Shown, 1);
  item.DoMouseUp(&item, TMouseButton::mbRight, 0, 7, 8);
  EXPECT_EQ(menu.Shown, 2);
  item.SetVisible(false);
  item.DoMouseUp(&item, TMouseButton::mbRight, 0, 7, 8);
  EXPECT_EQ(menu.Shown, 2);
}

TEST_F(ItemBaseTest, ClipboardRoundTripIsByteExact) {
  T2DRectangleItem item(&View);
  item.DrawStyte = DS_Rectangle;
  item.SetLocation({1, 2, 3, 4});
  item.SetPenColor(QStringLiteral("4278190335"));
  item.CopyToClipBoard();
  const QByteArray stored = QGuiApplication::clipboard()->mimeData()->data(GClipboardFormat);
  QString text = QStringLiteral("unchanged");
  GetClipboardItemText(nullptr, text);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), stored);
  EXPECT_EQ(stored.size() % 2, 0);
  EXPECT_TRUE(text.startsWith("{\"class\":7,\"value\":\"{\\\"angle\\\":0,"));
  // The value reads back into a new item.
  const sketra::json::TParseResult parsed = sketra::json::Parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed.Value->Find(u"class")->AsInteger(), DS_Rectangle);
  T2DRectangleItem copy(&View);
  ASSERT_TRUE(copy.AssignFromJson(parsed.Value->Find(u"value")->AsString()));
  EXPECT_EQ(copy.PenColor(), "4278190335");
  EXPECT_EQ(copy.InitRight, 3);

  // Without the format the text stays; with the format but no data it becomes empty.
  auto* plain = new QMimeData();
  plain->setText("x");
  QGuiApplication::clipboard()->setMimeData(plain);
  text = "kept";
  GetClipboardItemText(nullptr, text);
  EXPECT_EQ(text, "kept");
  auto* empty = new QMimeData();
  empty->setData(GClipboardFormat, QByteArray());
  QGuiApplication::clipboard()->setMimeData(empty);
  GetClipboardItemText(nullptr, text);
  EXPECT_EQ(text, "");
}

TEST_F(ItemBaseTest, OneItemPerFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("item.json");
  T2DRectangleItem item(&View);
  item.SetLocation({10, 20, 110, 80});
  item.SetAngle(30);
  item.SaveToFile(file);
  item.SaveToFile(file);  // replaces
  T2DRectangleItem back(&View);
  ASSERT_TRUE(back.LoadFormFile(file));
  back.UpdateorigValue();
  EXPECT_EQ(back.Location(), item.Location());
  EXPECT_EQ(back.Angle(), 30);
  EXPECT_EQ(back.GetJsonString(), item.GetJsonString());
  T2DRectangleItem untouched(&View);
  untouched.SetThickness(5);
  EXPECT_FALSE(untouched.LoadFormFile(dir.filePath("missing.json")));
  EXPECT_EQ(untouched.Thickness(), 5);
  item.SaveToFile(dir.path());  // a folder is never replaced
  EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST_F(ItemBaseTest, EveryItemClassIsRegisteredWithItsPropertyOrder) {
  struct Case {
    const char* cls;
    QStringList own;
  };
  const QStringList base{"thickness", "pencolor", "left", "top", "right", "bottom"};
  const Case cases[] = {
      {"T2DStraightItem", {"startpoint", "endpoint", "inited"}},
      {"T2DArrowItem", {"startpoint", "endpoint", "inited"}},
      {"T2DRectangleItem", {"angle"}},
      {"T2DRoundRectItem", {"angle"}},
      {"T2DCloudRectItem", {"angle"}},
      {"T2DEllipseItem", {"angle"}},
      {"T2DAffineLineItem", {"angle", "pointlist", "offsetx", "offsety", "basewidth", "baseheight"}},
      {"T2DPictureItem", {"angle", "filename", "isminmode", "width", "height", "picture"}},
      {"T2DTextItem", {"isminmode", "width", "height", "text"}},
      {"T2DColorTextItem", {"isminmode", "width", "height", "text", "penbackcolor", "fontsize"}},
      {"T2DTextRoundRectItem", {"isminmode", "width", "height", "text", "penbackcolor", "fontsize"}},
      {"T2DTextEllipseItem", {"isminmode", "width", "height", "text", "penbackcolor", "fontsize"}},
  };
  for (const Case& c : cases) {
    const TClassInfo* info = TClassRegistry::Instance().FindClass(c.cls);
    ASSERT_NE(info, nullptr) << c.cls;
    ASSERT_TRUE(info->Create) << c.cls;
    std::unique_ptr<TBaseObject> obj = info->Create();
    EXPECT_EQ(Keys(*obj), base + c.own) << c.cls;
    // What is written reads back to the same text.
    const QString json = ObjectToJson(obj.get());
    std::unique_ptr<TBaseObject> again;
    ASSERT_TRUE(JsonToObject(c.cls, json, again)) << c.cls;
    EXPECT_EQ(ObjectToJson(again.get()), json) << c.cls;
  }
  for (const char* cls : {"TLinePoint", "TXdColleObjectList<TLinePoint>", "T2DLineItem", "TSketraPenStyte"}) {
    EXPECT_NE(TClassRegistry::Instance().FindClass(cls), nullptr) << cls;
  }
}
