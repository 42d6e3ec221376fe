#include <gtest/gtest.h>

#include "DrawingTestSupport.h"
#include "drawing/T2DArrowItem.h"
#include "persistence/ObjectMapper.h"
#include "platform/layers/TLayerCollection.h"

namespace {

class LinesTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureDrawObjectsInitialized(); }
  TLayerCollection View;
};

void ExpectTriangle(const QPolygonF& t, std::initializer_list<QPointF> want) {
  ASSERT_EQ(t.size(), 3);
  int i = 0;
  for (const QPointF& w : want) {
    EXPECT_NEAR(t[i].x(), w.x(), 1e-9) << "point " << i;
    EXPECT_NEAR(t[i].y(), w.y(), 1e-9) << "point " << i;
    ++i;
  }
}

}  // namespace

TEST_F(LinesTest, FirstLocationMakesATopLeftToBottomRightLine) {
  T2DStraightItem line(&View);
  line.SetLocation({10, 10, 50, 40});
  EXPECT_EQ(line.StartPos(), QPointF(10, 10));
  EXPECT_EQ(line.EndPos(), QPointF(50, 40));
  const QString json = line.GetJsonString();
  for (const char* kv : {"\"startpoint\":3", "\"endpoint\":12", "\"inited\":true"})
    EXPECT_TRUE(json.contains(kv)) << kv;
}

TEST_F(LinesTest, FlagsFollowAnEndDraggedAcross) {
  struct Case {
    const char* what;
    QPoint grab;
    TRBDragState state;
    TFloatRect newLocation;  // as the selection frame normalises it
    quint32 start, end;
  };
  const Case cases[] = {
      {"end left past the start", {50, 40}, dsSizeBR, {0, 10, 10, 40}, 4 | 2, 1 | 8},
      {"end up past the start", {50, 40}, dsSizeBR, {10, 0, 50, 10}, 1 | 8, 4 | 2},
      {"start right past the end", {10, 10}, dsSizeTL, {50, 10, 70, 40}, 4 | 2, 1 | 8},
      {"start down past the end", {10, 10}, dsSizeTL, {10, 40, 50, 60}, 1 | 8, 4 | 2},
      {"end dragged but not across", {50, 40}, dsSizeBR, {10, 10, 70, 60}, 3, 12},
      {"moving keeps the flags", {30, 25}, dsMove, {100, 100, 140, 130}, 3, 12},
  };
  for (const Case& c : cases) {
    T2DStraightItem line(&View);
    line.SetLocation({10, 10, 50, 40});
    EXPECT_EQ(line.GetDragState(c.grab.x(), c.grab.y()), c.state) << c.what;
    line.SetLocation(c.newLocation);
    EXPECT_EQ(line.StartPoint(), c.start) << c.what;
    EXPECT_EQ(line.EndPoint(), c.end) << c.what;
  }
  // After the end went left of the start the line still ends under the mouse.
  T2DStraightItem line(&View);
  line.SetLocation({10, 10, 50, 40});
  line.GetDragState(50, 40);
  line.SetLocation({0, 10, 10, 40});
  EXPECT_EQ(line.EndPos(), QPointF(0, 40));
  EXPECT_EQ(line.StartPos(), QPointF(10, 10));
}

TEST_F(LinesTest, CloseEndsGrabTheEnd) {
  T2DStraightItem line(&View);
  line.SetLocation({10, 10, 13, 12});
  EXPECT_EQ(line.GetDragState(11, 11), dsSizeBR);
  EXPECT_EQ(line.CurState(), msEnd);
  EXPECT_EQ(line.GetDragState(100, 100), dsMove);
  EXPECT_EQ(line.CurState(), msNone);
}

TEST_F(LinesTest, HitTestAlongTheLine) {
  T2DStraightItem line(&View);
  line.SetLocation({0, 0, 160, 120});
  EXPECT_TRUE(line.HitTest(81, 59));
  EXPECT_FALSE(line.HitTest(92, 44));
  EXPECT_TRUE(line.HitTest(-5, -5));  // end square round the start
  EXPECT_TRUE(line.HitTest(164, 124));
  T2DStraightItem flat(&View);
  flat.SetLocation({0, 50, 100, 50});
  EXPECT_FALSE(flat.HitTest(50, 50));  // zero height: only the end squares
  EXPECT_TRUE(flat.HitTest(2, 52));
  EXPECT_TRUE(flat.HitTest(97, 47));
}

TEST_F(LinesTest, ArrowTriangles) {
  QPolygonF head, shaft;
  T2DArrowItem::BuildArrow({0, 0}, {100, 0}, 1, head, shaft);
  ExpectTriangle(head, {{100, 0}, {90, -6}, {90, 6}});
  ExpectTriangle(shaft, {{0, 0}, {90, -2}, {90, 2}});
  T2DArrowItem::BuildArrow({100, 0}, {0, 0}, 6, head, shaft);  // u = 3, pointing left
  ExpectTriangle(head, {{0, 0}, {30, 18}, {30, -18}});
  ExpectTriangle(shaft, {{100, 0}, {30, 6}, {30, -6}});
  T2DArrowItem::BuildArrow({5, 5}, {5, 5}, 1, head, shaft);  // zero length: points up
  ExpectTriangle(head, {{5, 5}, {-1, 15}, {11, 15}});
  T2DArrowItem::BuildArrow({5, 0}, {5, 50}, 1, head, shaft);  // straight down
  ExpectTriangle(head, {{5, 50}, {-1, 40}, {11, 40}});
}

TEST_F(LinesTest, PixelProbesOfLineAndArrow) {
  T2DStraightItem line(&View);
  line.SetLocation({10, 10, 110, 60});
  line.SetThickness(3);
  TBitmap32 b(130, 80);
  line.Paint(b);
  EXPECT_EQ(b.Pixel(60, 35), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(60, 45), 0u);
  T2DArrowItem arrow(&View);
  arrow.SetLocation({10, 40, 110, 40});
  TBitmap32 a(130, 80);
  arrow.Paint(a);
  EXPECT_EQ(a.Pixel(103, 40), 0xFFFF0000u);  // inside the head
  EXPECT_GT(MaxAlphaNear(a, 100, 44, 0), 200);
  EXPECT_EQ(a.Pixel(50, 44), 0u);  // the shaft is thin far from the head
  EXPECT_GT(MaxAlphaNear(a, 50, 40, 1), 100);
  TBitmap32 g(130, 80);
  arrow.DrawGrip(g);
  EXPECT_EQ(g.Pixel(10, 40), 0xFF00F6FFu);
  EXPECT_EQ(g.Pixel(110, 40), 0xFF00F6FFu);
}

// The corner flags are an unsigned 32-bit field: its whole range is read and written as it stands,
// and a number beyond it fails the read instead of wrapping.
TEST_F(LinesTest, CornerFlagsKeepTheirUnsignedRange) {
  T2DStraightItem line(&View);
  ASSERT_TRUE(line.AssignFromJson(QStringLiteral(R"({"startpoint":4294967295,"endpoint":0})")));
  EXPECT_EQ(line.StartPoint(), 4294967295u);
  EXPECT_TRUE(line.JsonString().contains(QStringLiteral("\"startpoint\":4294967295")))
      << line.JsonString().toStdString();
  for (const char* text : {R"({"startpoint":4294967296})", R"({"startpoint":-1})", R"({"endpoint":"-1"})"}) {
    T2DStraightItem other(&View);
    EXPECT_THROW(other.AssignFromJson(QString::fromLatin1(text)), EJsonToObjectError) << text;
    EXPECT_EQ(other.StartPoint(), 0u) << text;
  }
}
