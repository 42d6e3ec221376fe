#include <gtest/gtest.h>

#include <QApplication>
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
