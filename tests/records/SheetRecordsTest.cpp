#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <ostream>
#include <vector>

#include "persistence/ObjectMapper.h"
#include "records/RecordClasses.h"
#include "records/SketraEnums.h"
#include "records/TSketraConfigItem.h"
#include "records/TSketraConfigList.h"
#include "records/TSketraPenStyte.h"

// Readable failure messages: gtest finds this through the argument's namespace.
static void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace {

class SheetRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterRecordClasses(); }
};

const T2DPenColor kAllColors[] = {PC_Black, PC_White, PC_Red, PC_Yellow, PC_Blue, PC_Green};

// ---------------------------------------------------------------- colours and widths

TEST_F(SheetRecordsTest, ArgbAndPaletteValueOfEachColor) {
  struct Case {
    T2DPenColor color;
    quint32 argb;
    quint32 palette;  // red in the low byte
  };
  const Case cases[] = {
      {PC_Black, 4278190080u, 0x000000}, {PC_White, 4294967295u, 0xFFFFFF},
      {PC_Red, 4294901760u, 0x0000FF},   {PC_Yellow, 4294967040u, 0x00FFFF},
      {PC_Blue, 4278190335u, 0xFF0000},  {PC_Green, 4278220032u, 0x007500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.color));
    EXPECT_EQ(PenColorToArgb(c.color), c.argb);
    EXPECT_EQ(PenColorPaletteValue(c.color), c.palette);
    EXPECT_EQ(PenColorToColorText(c.color), QString::number(c.argb));
  }
}

TEST_F(SheetRecordsTest, ColorTextToPenColor) {
  struct Case {
    QString text;
    T2DPenColor expected;
  };
  const Case cases[] = {
      {QStringLiteral("4294967040"), PC_Yellow},
      {QStringLiteral("4278220032"), PC_Green},
      {QStringLiteral("4278190080"), PC_Black},
      {QStringLiteral("65535"), PC_Black},  // the palette value of yellow is not a colour text
      {QStringLiteral("123"), PC_Black},
      {QString(), PC_Black},
      {QStringLiteral("-65536"), PC_Black},  // red as a signed number: colour texts are unsigned
      {QStringLiteral(" 4294901760"), PC_Black},
      {QStringLiteral("red"), PC_Black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(ColorTextToPenColor(c.text), c.expected);
  }
}

TEST_F(SheetRecordsTest, EveryColorTextRoundTripsWhateverItsLetterCase) {
  for (T2DPenColor color : kAllColors) {
    const QString text = PenColorToColorText(color);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(ColorTextToPenColor(text), color);
    EXPECT_EQ(ColorTextToPenColor(text.toUpper()), color);
    EXPECT_EQ(ColorTextToPenColor(text.toLower()), color);
  }
}

TEST_F(SheetRecordsTest, WidthToPenThickness) {
  struct Case {
    int width;
    T2DPenThickness expected;
  };
  const Case cases[] = {
      {1, PT_One}, {3, PT_Two}, {6, PT_Three}, {2, PT_One},
      {4, PT_One}, {0, PT_One}, {-1, PT_One},  {-3, PT_One},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(WidthToPenThickness(c.width), c.expected);
  }
  for (T2DPenThickness t : {PT_One, PT_Two, PT_Three}) {
    EXPECT_EQ(WidthToPenThickness(PenThicknessWidth(t)), t);
  }
}

TEST_F(SheetRecordsTest, ColorTextAndWidthToPenStyte) {
  struct Case {
    QString text;
    int width;
    T2DPenColor color;
    T2DPenThickness thickness;
  };
  const Case cases[] = {
      {QStringLiteral("4294967040"), 6, PC_Yellow, PT_Three},
      {QStringLiteral("4278190335"), 3, PC_Blue, PT_Two},
      {QStringLiteral("4294967295"), 2, PC_White, PT_One},
      {QStringLiteral("65535"), 6, PC_Black, PT_Three},
      {QString(), 0, PC_Black, PT_One},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.width));
    const auto [color, thickness] = ColorTextAndWidthToPenStyte(c.text, c.width);
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(thickness, c.thickness);
  }
}

// ---------------------------------------------------------------- pen style

TEST_F(SheetRecordsTest, NewPenStyteHasTheDefaultStyle) {
  const TSketraPenStyte s;
  EXPECT_EQ(s.PenColor(), PC_Red);
  EXPECT_EQ(s.PenBackColor(), PC_Black);
  EXPECT_EQ(s.FontSize(), 15);
  EXPECT_EQ(s.PenThickness(), PT_One);
}

TEST_F(SheetRecordsTest, PenStyteWritesAndReadsBackEveryValue) {
  TSketraPenStyte s;
  s.SetPenColor(PC_Green);
  s.SetPenBackColor(PC_White);
  s.SetFontSize(22);
  s.SetPenThickness(PT_Three);
  const QString text = ObjectToJson(&s);
  EXPECT_EQ(text, QStringLiteral(R"({"fontsize":22,"penbackcolor":1,"pencolor":5,"penthickness":2})"));

  const std::unique_ptr<TSketraPenStyte> back = JsonToNewObject<TSketraPenStyte>(text);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->PenColor(), PC_Green);
  EXPECT_EQ(back->PenBackColor(), PC_White);
  EXPECT_EQ(back->FontSize(), 22);
  EXPECT_EQ(back->PenThickness(), PT_Three);
  EXPECT_EQ(ObjectToJson(back.get()), text);
}

TEST_F(SheetRecordsTest, EmptyObjectGivesMissingKeyValuesButKeepsTheFontSize) {
  const std::unique_ptr<TSketraPenStyte> s = JsonToNewObject<TSketraPenStyte>(QStringLiteral("{}"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->PenColor(), PC_Black);
  EXPECT_EQ(s->PenBackColor(), PC_Black);
  EXPECT_EQ(s->PenThickness(), PT_One);
  EXPECT_EQ(s->FontSize(), 15);
}

TEST_F(SheetRecordsTest, FontSizeZeroFromJsonKeepsTheOldSize) {
  struct Case {
    QString json;
    qint32 expected;
  };
  const Case cases[] = {
      {QStringLiteral(R"({"fontsize":0})"), 30},    {QStringLiteral(R"({"fontsize":"0"})"), 30},
      {QStringLiteral(R"({"fontsize":null})"), 30}, {QStringLiteral(R"({"pencolor":2})"), 30},
      {QStringLiteral(R"({"fontsize":0.4})"), 30},  {QStringLiteral(R"({"fontsize":40})"), 40},
      {QStringLiteral(R"({"fontsize":-8})"), -8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.toStdString());
    TSketraPenStyte s;
    s.SetFontSize(30);
    ASSERT_TRUE(JsonToObject(TSketraPenStyte::StaticClassName(), c.json, s));
    EXPECT_EQ(s.FontSize(), c.expected);
  }
  TSketraPenStyte direct;
  direct.SetFontSize(0);
  EXPECT_EQ(direct.FontSize(), 15);
}

// An ordinal outside the members, say from a newer peer, reads as the first member.
TEST_F(SheetRecordsTest, EnumerationOrdinalOutsideTheMembersReadsAsTheFirst) {
  struct Case {
    QString json;
    T2DColorStatus expected;
  };
  const Case cases[] = {
      {QStringLiteral(R"({"colorstatus":1})"), CS_True},
      {QStringLiteral(R"({"colorstatus":"1"})"), CS_True},
      {QStringLiteral(R"({"colorstatus":true})"), CS_True},
      {QStringLiteral(R"({"colorstatus":7})"), CS_Flase},
      {QStringLiteral(R"({"colorstatus":2})"), CS_Flase},
      {QStringLiteral(R"({"colorstatus":-1})"), CS_Flase},
      {QStringLiteral(R"({"colorstatus":4294967297})"), CS_Flase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.toStdString());
    TSketraConfigItem item;
    item.SetColorStatus(CS_True);
    ASSERT_TRUE(JsonToObject(TSketraConfigItem::StaticClassName(), c.json, item));
    EXPECT_EQ(item.ColorStatus(), c.expected);
  }

  struct PenCase {
    QString json;
    T2DPenColor color;
    T2DPenThickness thickness;
  };
  const PenCase penCases[] = {
      {QStringLiteral(R"({"pencolor":5,"penthickness":2})"), PC_Green, PT_Three},
      {QStringLiteral(R"({"pencolor":6,"penthickness":3})"), PC_Black, PT_One},
      {QStringLiteral(R"({"pencolor":-1,"penthickness":-1})"), PC_Black, PT_One},
  };
  for (const PenCase& c : penCases) {
    SCOPED_TRACE(c.json.toStdString());
    const std::unique_ptr<TSketraPenStyte> s = JsonToNewObject<TSketraPenStyte>(c.json);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->PenColor(), c.color);
    EXPECT_EQ(s->PenThickness(), c.thickness);
  }
}

// ---------------------------------------------------------------- sheet item

std::unique_ptr<TSketraConfigItem> MakeItem(qint32 id, const QString& name) {
  auto item = std::make_unique<TSketraConfigItem>();
  item->SetPaperID(id);
  item->SetPaperName(name);
  item->SetCreatorName(QStringLiteral("李华"));
  item->SetCreatorOstrelID(77);
  item->SetUploadTime(1700000000);
  item->SetUpdateTime(1700003600);
  item->SetDownURL(QStringLiteral("https://files.sketra.example/sheets/%1.skt").arg(id));
  item->SetColor(PenColorToColorText(PC_Red));
  item->SetColorStatus(CS_True);
  return item;
}

TEST_F(SheetRecordsTest, ConfigItemExactJson) {
  const std::unique_ptr<TSketraConfigItem> item = MakeItem(1024, QStringLiteral("三年级数学"));
  item->SetIsNew(true);
  EXPECT_EQ(
      ObjectToJson(item.get()),
      QStringLiteral(R"({"color":"4294901760","colorstatus":1,"creatorname":"李华","creatorostrelid":77,)"
                     R"("downurl":"https:\/\/files.sketra.example\/sheets\/1024.skt","paperid":1024,)"
                     R"("papername":"三年级数学","updatetime":1700003600,"uploadtime":1700000000})"));
}

TEST_F(SheetRecordsTest, ConfigItemRoundTripsAndLeavesIsNewAlone) {
  const std::unique_ptr<TSketraConfigItem> item = MakeItem(-5, QStringLiteral("物理 \"实验\" \\ 报告"));
  item->SetIsNew(true);
  const QString text = ObjectToJson(item.get());
  EXPECT_FALSE(text.contains(QStringLiteral("isnew")));

  const std::unique_ptr<TSketraConfigItem> back = JsonToNewObject<TSketraConfigItem>(text);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->PaperID(), -5);
  EXPECT_EQ(back->PaperName(), item->PaperName());
  EXPECT_EQ(back->CreatorName(), item->CreatorName());
  EXPECT_EQ(back->CreatorOstrelID(), 77);
  EXPECT_EQ(back->UploadTime(), 1700000000);
  EXPECT_EQ(back->UpdateTime(), 1700003600);
  EXPECT_EQ(back->DownURL(), item->DownURL());
  EXPECT_EQ(back->Color(), QStringLiteral("4294901760"));
  EXPECT_EQ(back->ColorStatus(), CS_True);
  EXPECT_FALSE(back->IsNew());
  EXPECT_EQ(ObjectToJson(back.get()), text);

  // A key named like the unmapped flag changes nothing, either way.
  struct Case {
    bool before;
    QString json;
  };
  const Case cases[] = {
      {true, QStringLiteral(R"({"isnew":false,"paperid":3})")},
      {false, QStringLiteral(R"({"isnew":true,"paperid":3})")},
      {true, text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.toStdString());
    TSketraConfigItem target;
    target.SetIsNew(c.before);
    ASSERT_TRUE(JsonToObject(TSketraConfigItem::StaticClassName(), c.json, target));
    EXPECT_EQ(target.IsNew(), c.before);
  }
}

TEST_F(SheetRecordsTest, ConfigItemValuesThatCannotBeReadRaiseJsonToObjectError) {
  const QString cases[] = {
      QStringLiteral(R"({"paperid":4294967296})"),  QStringLiteral(R"({"uploadtime":-2147483649})"),
      QStringLiteral(R"({"creatorostrelid":[1]})"), QStringLiteral(R"({"updatetime":{}})"),
      QStringLiteral(R"({"colorstatus":[]})"),
  };
  for (const QString& json : cases) {
    SCOPED_TRACE(json.toStdString());
    TSketraConfigItem item;
    try {
      JsonToObject(TSketraConfigItem::StaticClassName(), json, item);
      ADD_FAILURE() << "no error raised";
    } catch (const EJsonToObjectError& e) {
      EXPECT_STREQ(e.what(), "JsonToObject Error");
      EXPECT_FALSE(e.Detail().isEmpty());
    }
    EXPECT_THROW(JsonToNewObject<TSketraConfigItem>(json), EJsonToObjectError);
  }
  // The 32-bit limits themselves fit.
  const std::unique_ptr<TSketraConfigItem> edge = JsonToNewObject<TSketraConfigItem>(
      QStringLiteral(R"({"paperid":2147483647,"uploadtime":-2147483648})"));
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->PaperID(), 2147483647);
  EXPECT_EQ(edge->UploadTime(), -2147483647 - 1);
}

// ---------------------------------------------------------------- sheet list

std::vector<qint32> PaperIds(const TSketraConfigList& list) {
  std::vector<qint32> ids;
  for (const TSketraConfigItem* item : list) ids.push_back(item->PaperID());
  return ids;
}

TEST_F(SheetRecordsTest, ConfigListKeepsItemOrderThroughWriteAndRead) {
  TSketraConfigList list;
  list.Add(MakeItem(30, QStringLiteral("第三张")));
  list.Add(MakeItem(10, QStringLiteral("第一张")));
  list.Add(MakeItem(20, QStringLiteral("第二张")));
  const QString text = ObjectToJson(&list);
  EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"collearray":[{"color":)")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("}]}")));

  const std::unique_ptr<TSketraConfigList> back = JsonToNewObject<TSketraConfigList>(text);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Count(), 3);
  EXPECT_EQ(PaperIds(*back), (std::vector<qint32>{30, 10, 20}));
  EXPECT_EQ(back->GetItem(0)->PaperName(), QStringLiteral("第三张"));
  EXPECT_EQ(back->GetItem(1)->PaperName(), QStringLiteral("第一张"));
  EXPECT_EQ(back->GetItem(2)->DownURL(), QStringLiteral("https://files.sketra.example/sheets/20.skt"));
  EXPECT_EQ(ObjectToJson(back.get()), text);
}

TEST_F(SheetRecordsTest, ConfigListReadingReplacesItemsAndSkipsNonObjects) {
  struct Case {
    QString json;
    std::vector<qint32> ids;
  };
  const Case cases[] = {
      {QStringLiteral(R"({"collearray":[]})"), {}},
      {QStringLiteral(R"({"collearray":[{"paperid":9}]})"), {9}},
      {QStringLiteral(R"({"collearray":[1,{"paperid":5},"x",null,[],true,{"paperid":6},{}]})"), {5, 6, 0}},
      {QStringLiteral(R"({"collearray":{"paperid":9}})"), {}},
      {QStringLiteral(R"({"collearray":null})"), {}},
      {QStringLiteral("{}"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.toStdString());
    const std::unique_ptr<TSketraConfigList> fresh = JsonToNewObject<TSketraConfigList>(c.json);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(PaperIds(*fresh), c.ids);

    TSketraConfigList existing;
    existing.Add(MakeItem(1, QStringLiteral("旧的")));
    existing.Add(MakeItem(2, QStringLiteral("也是旧的")));
    ASSERT_TRUE(JsonToObject(TSketraConfigList::StaticClassName(), c.json, existing));
    EXPECT_EQ(PaperIds(existing), c.ids);
  }
}

TEST_F(SheetRecordsTest, EmptyConfigListWritesAnEmptyArray) {
  TSketraConfigList list;
  EXPECT_EQ(ObjectToJson(&list), QStringLiteral(R"({"collearray":[]})"));
  list.Add(MakeItem(1, QStringLiteral("x")));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(ObjectToJson(&list), QStringLiteral(R"({"collearray":[]})"));
}

}  // namespace
