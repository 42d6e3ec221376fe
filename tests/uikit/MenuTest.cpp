#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include "uikit/TXGMenuPopWindow.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/XGMenuMath.h"

TEST(MenuMath, LayoutOfRowsAndSeparators) {
  const TXGMenuLayout l = XGLayoutMenu({{40, false, false}, {0, true, false}, {30, false, false}});
  EXPECT_EQ(l.Height, 2 + 22 + 4 + 22 + 2);
  EXPECT_EQ(l.Width, 40 + 53);
  ASSERT_EQ(l.Rows.size(), 3u);
  EXPECT_EQ(l.Rows[0], QRect(QPoint(1, 2), QPoint(l.Width - 2, 23)));
  EXPECT_EQ(l.Rows[1].top(), 24);
  EXPECT_EQ(l.Rows[1].height(), 4);
  EXPECT_EQ(l.Rows[2].top(), 28);
  // An item with sub-items needs room for its arrow.
  EXPECT_EQ(XGLayoutMenu({{40, false, false}, {38, false, true}}).Width, 38 + 59);
}

TEST(MenuMath, PopupsNearTheDesktopEdgesOpenTheOtherWay) {
  const QRect desk(0, 0, 1000, 800);
  EXPECT_EQ(XGPlaceMenu({100, 100}, {150, 200}, desk), QPoint(100, 100));
  EXPECT_EQ(XGPlaceMenu({900, 100}, {150, 200}, desk), QPoint(750, 100));
  EXPECT_EQ(XGPlaceMenu({100, 700}, {150, 200}, desk), QPoint(100, 500));
  EXPECT_EQ(XGPlaceMenu({900, 700}, {150, 200}, desk), QPoint(750, 500));
  // Sub-windows open beside their row, or to the left of their parent at the right edge.
  const QRect parent(100, 100, 120, 200);
  EXPECT_EQ(XGPlaceSubMenu(parent, QRect(QPoint(1, 24), QPoint(118, 45)), {100, 80}, desk),
            QPoint(100 + 119 + 5, 122));
  EXPECT_EQ(
      XGPlaceSubMenu(QRect(850, 100, 120, 200), QRect(QPoint(1, 24), QPoint(118, 45)), {100, 80}, desk).x(),
      750);
}

TEST(MenuMath, NavigationSkipsRowsThatCannotBeSelected) {
  const std::vector<bool> rows = {true, false, false, true, false, true};
  struct Case {
    int from, dir, to;
  } cases[] = {{-1, 1, 0}, {0, 1, 3}, {3, 1, 5}, {5, 1, 0}, {-1, -1, 5}, {0, -1, 5}, {5, -1, 3}, {3, -1, 0}};
  for (const auto& c : cases) EXPECT_EQ(XGNextMenuRow(rows, c.from, c.dir), c.to) << c.from << " " << c.dir;
  EXPECT_EQ(XGNextMenuRow({false, false}, -1, 1), -1);
  EXPECT_EQ(XGNextMenuRow({}, 0, 1), -1);
}

namespace {
struct MenuFixture {
  QWidget owner;
  TXGPopupMenu menu{&owner};
  std::vector<QString> clicked;
  MenuFixture() {
    auto record = [this](TXGMenuItem* i) { clicked.push_back(i->Caption); };
    auto& m = menu.Items();
    m.Add("&New", record);
    m.AddSeparator();
    m.Add("&Quiet", record)->Enabled = false;
    m.Add("&Save", record);
    m.Add("Hidden", record)->Visible = false;
    auto* sub = m.Add("More");
    sub->Add("-");
    sub->Add("Inner", record);
    menu.ShowShadow = false;
    // Away from where the menus open: pointer moves go to the top-level window under the pointer.
    owner.setGeometry(700, 500, 300, 300);
    owner.show();
    // Settle activation first: the application losing activation closes open menus.
    owner.activateWindow();
    QTest::qWait(20);
  }
  TXGMenuPopWindow* Root() { return menu.RootWindow(); }
  QString Selected(TXGMenuPopWindow* w) {
    return w->SelectedRow() < 0 ? QString() : w->Row(w->SelectedRow())->MenuItem->Caption;
  }
};
}  // namespace

TEST(PopupMenu, OneRowPerVisibleItemAndSizeFromTheCaptions) {
  MenuFixture f;
  f.menu.Popup(10, 10);
  ASSERT_TRUE(f.menu.IsPopup());
  EXPECT_EQ(f.Root()->RowCount(), 5);
  EXPECT_EQ(f.Root()->height(), 2 + 22 + 4 + 22 + 22 + 22 + 2);
}

TEST(PopupMenu, KeyboardSkipsSeparatorsAndDisabledItems) {
  MenuFixture f;
  f.menu.Popup(10, 10);
  QTest::keyClick(&f.owner, Qt::Key_Down);
  EXPECT_EQ(f.Selected(f.Root()), "&New");
  QTest::keyClick(&f.owner, Qt::Key_Down);
  EXPECT_EQ(f.Selected(f.Root()), "&Save");
  QTest::keyClick(&f.owner, Qt::Key_Down);
  EXPECT_EQ(f.Selected(f.Root()), "More");
  QTest::keyClick(&f.owner, Qt::Key_Down);
  EXPECT_EQ(f.Selected(f.Root()), "&New");
  QTest::keyClick(&f.owner, Qt::Key_Up);
  EXPECT_EQ(f.Selected(f.Root()), "More");
  QTest::keyClick(&f.owner, Qt::Key_Up);
  QTest::keyClick(&f.owner, Qt::Key_Return);
  EXPECT_EQ(f.clicked, std::vector<QString>{"&Save"});
  EXPECT_FALSE(f.menu.IsPopup());
}

TEST(PopupMenu, RightOpensTheSubMenuAndLeftClosesIt) {
  MenuFixture f;
  f.menu.Popup(10, 10);
  f.Root()->SelectRow(4);
  QTest::keyClick(&f.owner, Qt::Key_Right);
  TXGMenuPopWindow* sub = f.Root()->DeepestShown();
  ASSERT_NE(sub, f.Root());
  EXPECT_EQ(f.Selected(sub), "Inner");  // the sub-menu's leading separator is skipped
  EXPECT_GE(sub->x(), f.Root()->x() + f.Root()->width());
  QTest::keyClick(&f.owner, Qt::Key_Left);
  EXPECT_EQ(f.Root()->DeepestShown(), f.Root());
  EXPECT_TRUE(f.menu.IsPopup());
  QTest::keyClick(&f.owner, Qt::Key_Escape);
  EXPECT_FALSE(f.menu.IsPopup());
  EXPECT_TRUE(f.clicked.empty());
}

TEST(PopupMenu, HoveringARowWithSubItemsOpensItAfterTheDelay) {
  MenuFixture f;
  f.menu.Popup(10, 10);
  const QRect more = f.Root()->Row(4)->ItemRect;
  QTest::mouseMove(f.Root(), more.center());
  EXPECT_EQ(f.Selected(f.Root()), "More");
  EXPECT_EQ(f.Root()->DeepestShown(), f.Root());
  QTest::qWait(350);
  EXPECT_NE(f.Root()->DeepestShown(), f.Root());
  // Moving to another row closes it after the delay again.
  QTest::mouseMove(f.Root(), f.Root()->Row(0)->ItemRect.center());
  QTest::qWait(350);
  EXPECT_EQ(f.Root()->DeepestShown(), f.Root());
}

TEST(PopupMenu, ClickingALeafRunsItOnceAndClosesTheMenu) {
  MenuFixture f;
  f.menu.Popup(10, 10);
  const QPoint disabled = f.Root()->Row(2)->ItemRect.center();
  QTest::mouseMove(f.Root(), disabled);
  QTest::mouseClick(f.Root(), Qt::LeftButton, {}, disabled);
  EXPECT_TRUE(f.clicked.empty());
  const QPoint save = f.Root()->Row(3)->ItemRect.center();
  QTest::mouseMove(f.Root(), save);
  QTest::mouseClick(f.Root(), Qt::LeftButton, {}, save);
  EXPECT_EQ(f.clicked, std::vector<QString>{"&Save"});
  EXPECT_FALSE(f.menu.IsPopup());
}

TEST(PopupMenu, APressElsewhereClosesIt) {
  MenuFixture f;
  int hidden = 0;
  f.menu.OnHide = [&](TXGPopupMenu*) { ++hidden; };
  f.menu.Popup(10, 10);
  QTest::mousePress(f.Root(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(f.menu.IsPopup());  // a press in the menu itself keeps it
  QTest::mouseClick(&f.owner, Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_FALSE(f.menu.IsPopup());
  EXPECT_EQ(hidden, 1);
  // A new popup closes the previous one first.
  f.menu.Popup(10, 10);
  f.menu.Popup(20, 20);
  EXPECT_EQ(hidden, 2);
  EXPECT_TRUE(f.menu.IsPopup());
  // So does the application losing activation.
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QApplication::sendEvent(qApp, &deactivate);
  EXPECT_FALSE(f.menu.IsPopup());
}

TEST(PopupMenu, ShortCutKeysRunOnlyEnabledItems) {
  MenuFixture f;
  EXPECT_FALSE(f.menu.ExcuteKeyShort('Q'));
  EXPECT_TRUE(f.clicked.empty());
  EXPECT_TRUE(f.menu.ExcuteKeyShort('s'));
  EXPECT_EQ(f.clicked, std::vector<QString>{"&Save"});
  EXPECT_FALSE(f.menu.ExcuteKeyShort('Z'));
}

TEST(PopupMenu, ClosingTheOwnerWithTheMenuOpenIsSafe) {
  auto* owner = new QWidget;
  owner->setGeometry(700, 500, 200, 200);
  auto* menu = new TXGPopupMenu(owner);
  menu->ShowShadow = false;
  menu->Items().Add("a");
  menu->Items().Add("b")->Add("c");
  owner->show();
  menu->Popup(10, 10);
  menu->RootWindow()->SelectRow(1, true);
  ASSERT_NE(menu->RootWindow()->DeepestShown(), menu->RootWindow());
  delete owner;  // frees the menu and its windows once
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SUCCEED();
}

TEST(PopupMenu, OwnerDrawReplacesTheRowPaintingOnlyWhenBothAreSet) {
  MenuFixture f;
  std::vector<QRect> rects;
  f.menu.OnDrawItem = [&](QPainter& c, const QRect& r, TXGMenuItemInfo*) {
    rects.push_back(r);
    c.fillRect(r, Qt::red);
  };
  f.menu.Popup(10, 10);
  const QImage plain = f.Root()->Render();
  EXPECT_TRUE(rects.empty());  // the switch is off
  f.Root()->OwnerDraw = true;
  const QImage drawn = f.Root()->Render();
  ASSERT_EQ(int(rects.size()), f.Root()->RowCount());
  for (int i = 0; i < f.Root()->RowCount(); ++i) {
    EXPECT_EQ(rects[i], f.Root()->Row(i)->ItemRect);
    EXPECT_EQ(drawn.pixelColor(rects[i].center()), QColor(Qt::red));
  }
  EXPECT_NE(plain.pixelColor(rects[0].center()), QColor(Qt::red));
  // The frame stays the built-in one.
  EXPECT_EQ(drawn.pixel(0, 0), plain.pixel(0, 0));
  // Switched on without a handler: the built-in rows.
  f.Root()->OnDrawItem = nullptr;
  EXPECT_EQ(f.Root()->Render(), plain);
  // The menu's switch reaches the windows it opens, sub-windows included.
  f.menu.OwnerDraw = true;
  f.menu.Popup(10, 10);
  EXPECT_TRUE(f.Root()->OwnerDraw);
  f.Root()->SelectRow(4, true);
  TXGMenuPopWindow* sub = f.Root()->DeepestShown();
  ASSERT_NE(sub, f.Root());
  EXPECT_TRUE(sub->OwnerDraw);
  rects.clear();
  sub->Render();
  EXPECT_EQ(int(rects.size()), sub->RowCount());
}

TEST(PopupMenu, AlphaAndTransparentColourReachEveryWindow) {
  MenuFixture f;
  f.menu.AlphaBlend = true;
  f.menu.AlphaBlendValue = 128;
  f.menu.TransparentColor = true;
  f.menu.TransparentColorValue = Qt::white;
  f.menu.Popup(10, 10);
  auto check = [](TXGMenuPopWindow* w) {
    EXPECT_NEAR(w->windowOpacity(), 128 / 255.0, 0.01);
    const QImage img = w->Render().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(w->mask().isEmpty());
    int white = 0, other = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const bool isWhite = img.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_EQ(w->mask().contains(QPoint(x, y)), !isWhite) << x << "," << y;
        (isWhite ? white : other)++;
        if (::testing::Test::HasFailure()) return;
      }
    EXPECT_GT(white, 0);
    EXPECT_GT(other, 0);
  };
  check(f.Root());
  // Selecting a row changes the picture, and with it the shape.
  f.Root()->SelectRow(0);
  check(f.Root());
  f.Root()->SelectRow(4, true);
  ASSERT_NE(f.Root()->DeepestShown(), f.Root());
  check(f.Root()->DeepestShown());
  // Off again: opaque and whole.
  f.menu.AlphaBlend = false;
  f.menu.TransparentColor = false;
  f.menu.Popup(10, 10);
  EXPECT_DOUBLE_EQ(f.Root()->windowOpacity(), 1.0);
  EXPECT_TRUE(f.Root()->mask().isEmpty());
}

TEST(PopupMenu, FedMessagesCloseItForPressesElsewhereAndDeactivation) {
  MenuFixture f;
  struct Case {
    QEvent::Type type;
    Qt::MouseButton button;
    bool onMenu;
    bool closes;
  } cases[] = {
      {QEvent::MouseButtonPress, Qt::LeftButton, false, true},
      {QEvent::MouseButtonPress, Qt::RightButton, false, true},
      {QEvent::MouseButtonPress, Qt::MiddleButton, false, false},
      {QEvent::MouseButtonPress, Qt::LeftButton, true, false},
      {QEvent::NonClientAreaMouseButtonPress, Qt::LeftButton, false, true},
      {QEvent::NonClientAreaMouseButtonPress, Qt::RightButton, false, false},
      {QEvent::MouseButtonRelease, Qt::LeftButton, false, false},
      {QEvent::KeyPress, Qt::NoButton, false, false},
      {QEvent::ApplicationDeactivate, Qt::NoButton, false, true},
  };
  for (const auto& c : cases) {
    f.menu.Popup(10, 10);
    QWidget* target = c.onMenu ? static_cast<QWidget*>(f.Root()) : &f.owner;
    bool closed;
    if (c.button == Qt::NoButton) {
      closed = f.menu.TransAppMessage(QEvent(c.type), target);
    } else {
      const QMouseEvent e(c.type, QPointF(1, 1), QPointF(1, 1), c.button, c.button, Qt::NoModifier);
      closed = f.menu.TransAppMessage(e, target);
    }
    EXPECT_EQ(closed, c.closes) << c.type << " " << c.button;
    EXPECT_EQ(f.menu.IsPopup(), !c.closes) << c.type << " " << c.button;
  }
  // The type alone counts a press as a left press.
  f.menu.Popup(10, 10);
  EXPECT_FALSE(f.menu.TransAppMessage(QEvent::MouseButtonPress, f.Root()));
  EXPECT_TRUE(f.menu.TransAppMessage(QEvent::MouseButtonPress, &f.owner));
  // A closed menu has nothing to close.
  EXPECT_FALSE(f.menu.TransAppMessage(QEvent::MouseButtonPress, &f.owner));
}

TEST(PopupMenu, ACommandMessageRunsItsItemFromTheEventLoop) {
  MenuFixture f;
  TXGMenuItem* save = f.menu.Items().Item(3);
  TXGMenuItem* inner = f.menu.Items().Item(5)->Item(1);
  ASSERT_EQ(save->Caption, "&Save");
  ASSERT_EQ(inner->Caption, "Inner");
  EXPECT_NE(save->Command, inner->Command);
  EXPECT_TRUE(f.menu.TransCommand(save->Command));
  EXPECT_TRUE(f.clicked.empty());  // posted, not run inside the sender
  QCoreApplication::processEvents();
  EXPECT_EQ(f.clicked, std::vector<QString>{"&Save"});
  EXPECT_TRUE(f.menu.TransCommand(inner->Command));
  QCoreApplication::processEvents();
  EXPECT_EQ(f.clicked, (std::vector<QString>{"&Save", "Inner"}));
  // Numbers this menu does not carry: its own item list, another menu's item, none at all.
  TXGMenuItem stranger("x");
  EXPECT_FALSE(f.menu.TransCommand(f.menu.Items().Command));
  EXPECT_FALSE(f.menu.TransCommand(stranger.Command));
  EXPECT_FALSE(f.menu.TransCommand(0));
  QCoreApplication::processEvents();
  EXPECT_EQ(f.clicked.size(), 2u);
}
