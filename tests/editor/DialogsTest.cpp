#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include <QEnterEvent>
#include <QSlider>
#include <QTemporaryDir>

#include "SheetTestSupport.h"
#include "drawing/T2DDrawObjectItem.h"
#include "editor/DialogOwner.h"
#include "editor/TStartButton.h"
#include "editor/TVclInputBoxForm.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/TfrmEraserSize.h"
#include "editor/TfrmSetPaperColor.h"
#include "editor/TfrmSetPenStyte.h"
#include "editor/ToolWindowEvents.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGBitBtn.h"
#include "uikit/TXGCheckBox.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGEdit.h"
#include "uikit/TXGImageButton.h"
#include "uikit/TXGImageToolButton.h"
#include "uikit/TXGTitleControl.h"
#include "uikit/TXGToolButton.h"
#include "uikit/XGCompositor.h"

namespace {

// Runs AStep on the modal window of type T as soon as it is on screen: modal boxes are driven from
// inside their own event loop.
template <class T>
void OnModal(std::function<void(T*)> AStep) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, AStep] {
    auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (w == nullptr || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    AStep(w);
  });
  timer->start();
}

void Click(QWidget* AWidget) {
  QTest::mouseClick(AWidget, Qt::LeftButton, {}, QPoint(5, 5));
}

enum class TAct { Ok, Cancel, Discard, TickThenOk, TickThenCancel, TitleClose, Escape };

void Act(TVclDialogForm* ABox, TAct AAct) {
  auto* msg = dynamic_cast<TVclMessageDlgForm*>(ABox);
  switch (AAct) {
    case TAct::Ok:
      Click(ABox->BtnOk());
      break;
    case TAct::Cancel:
      Click(ABox->BtnCancle());
      break;
    case TAct::Discard:
      Click(msg->BtnDiscard());
      break;
    case TAct::TickThenOk:
      Click(msg->CbMulti());
      Click(ABox->BtnOk());
      break;
    case TAct::TickThenCancel:
      Click(msg->CbMulti());
      Click(ABox->BtnCancle());
      break;
    case TAct::TitleClose: {
      TXGImageToolButton* close = ABox->TitleCtl()->Button(sbClose);
      Click(close);
      break;
    }
    case TAct::Escape:
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ABox, Qt::Key_Escape);
      break;
  }
}

TDialogResult RunMessage(TDialogType AType, TAct AAct, QWidget* AOwner = nullptr) {
  OnModal<TVclMessageDlgForm>([AAct](TVclMessageDlgForm* box) { Act(box, AAct); });
  return ShowMessageDlg(QStringLiteral("内容"), AType, AOwner);
}

}  // namespace

TEST(MessageDlg, EveryKindAnswersByItsButtons) {
  struct Case {
    TDialogType type;
    TAct act;
    TDialogResult result;
  } cases[] = {
      {DT_Hint, TAct::Ok, DR_None},
      {DT_Warning, TAct::Ok, DR_None},
      {DT_Error, TAct::Ok, DR_None},
      {DT_Ask_OKCANCEL, TAct::Ok, DR_OK},
      {DT_Ask_OKCANCEL, TAct::Cancel, DR_Cancel},
      {DT_Ask_YESNO, TAct::Ok, DR_Yes},
      {DT_Ask_YESNO, TAct::Cancel, DR_No},
      {DT_Ask_YesMul, TAct::Ok, DR_Yes},
      {DT_Ask_YesMul, TAct::TickThenOk, DR_YESMul},
      {DT_Ask_YESNOMul, TAct::Ok, DR_Yes},
      {DT_Ask_YESNOMul, TAct::Cancel, DR_No},
      {DT_Ask_YESNOMul, TAct::TickThenOk, DR_YESMul},
      {DT_Ask_YESNOMul, TAct::TickThenCancel, DR_NoMul},
      {DT_Ask_SaveDiscardCancel, TAct::Ok, DR_Yes},
      {DT_Ask_SaveDiscardCancel, TAct::Discard, DR_No},
      {DT_Ask_SaveDiscardCancel, TAct::Cancel, DR_Cancel},
      // The middle button of the three is no answer in the kinds that do not show it.
      {DT_Ask_YESNO, TAct::Discard, DR_None},
      // Closing any other way answers nothing.
      {DT_Ask_OKCANCEL, TAct::TitleClose, DR_None},
      {DT_Ask_YESNO, TAct::TitleClose, DR_None},
      {DT_Ask_YESNOMul, TAct::TitleClose, DR_None},
      {DT_Ask_YesMul, TAct::TitleClose, DR_None},
      {DT_Ask_OKCANCEL, TAct::Escape, DR_None},
      {DT_Ask_YESNO, TAct::Escape, DR_None},
      {DT_Ask_YESNOMul, TAct::Escape, DR_None},
      {DT_Hint, TAct::Escape, DR_None},
      {DT_Ask_YesMul, TAct::Escape, DR_None},
      {DT_Error, TAct::Escape, DR_None},
      {DT_Ask_SaveDiscardCancel, TAct::TitleClose, DR_None},
      {DT_Ask_SaveDiscardCancel, TAct::Escape, DR_None},
  };
  for (const Case& c : cases) {
    // A hidden button takes no click: the box is then closed to end the case.
    if (c.act == TAct::Discard && c.type != DT_Ask_SaveDiscardCancel) {
      OnModal<TVclMessageDlgForm>([](TVclMessageDlgForm* box) {
        box->BtnDiscardClick();
        EXPECT_TRUE(box->isVisible());
        box->close();
      });
      EXPECT_EQ(ShowMessageDlg(QStringLiteral("内容"), c.type), c.result);
      continue;
    }
    EXPECT_EQ(RunMessage(c.type, c.act), c.result) << "kind " << c.type << " act " << int(c.act);
  }
}

TEST(MessageDlg, ButtonsCaptionsAndCheckBoxPerKind) {
  struct Case {
    TDialogType type;
    QString title, ok, cancel;  // empty cancel: hidden
    bool check;
    TDialogIconType icon;
    QString discard = {};  // the middle answer of three; empty: hidden
  } cases[] = {
      {DT_Hint, "提示", "确定", "", false, dit_Hint},
      {DT_Warning, "警告", "确定", "", false, dit_Warning},
      {DT_Error, "错误", "确定", "", false, dit_Error},
      {DT_Ask_OKCANCEL, "询问", "确定", "取消", false, dit_Ask},
      {DT_Ask_YESNO, "询问", "是", "否", false, dit_Ask},
      {DT_Ask_YesMul, "提示", "确定", "", true, dit_Hint},
      {DT_Ask_YESNOMul, "询问", "是", "否", true, dit_Ask},
      {DT_Ask_SaveDiscardCancel, "询问", "保存并退出", "取消", false, dit_Ask, "不保存"},
  };
  for (const Case& c : cases) {
    TVclMessageDlgForm box;
    box.Setup(QStringLiteral("内容"), c.type, false, QString());
    box.show();
    QTest::qWait(10);
    EXPECT_EQ(box.windowTitle(), c.title) << c.type;
    EXPECT_EQ(box.IconType(), c.icon) << c.type;
    EXPECT_FALSE(box.ImgIcon()->pixmap().isNull()) << c.type;
    EXPECT_EQ(box.BtnOk()->Caption(), c.ok) << c.type;
    EXPECT_EQ(box.BtnCancle()->isVisible(), !c.cancel.isEmpty()) << c.type;
    EXPECT_EQ(box.BtnDiscard()->isVisible(), !c.discard.isEmpty()) << c.type;
    if (!c.discard.isEmpty()) {
      EXPECT_EQ(box.BtnCancle()->Caption(), c.cancel) << c.type;
      EXPECT_EQ(box.BtnDiscard()->Caption(), c.discard) << c.type;
      // Left to right: save, do not save, cancel, 8 pixels apart, each wide enough for its caption
      // and all inside the box.
      EXPECT_EQ(box.BtnOk()->geometry().right() + 1 + 8, box.BtnDiscard()->x()) << c.type;
      EXPECT_EQ(box.BtnDiscard()->geometry().right() + 1 + 8, box.BtnCancle()->x()) << c.type;
      EXPECT_GE(box.BtnOk()->x(), 0) << c.type;
      for (const TXGBitBtn* b : {box.BtnOk(), box.BtnDiscard(), box.BtnCancle()})
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->Caption()), b->width()) << c.type;
    } else if (!c.cancel.isEmpty()) {
      EXPECT_EQ(box.BtnCancle()->Caption(), c.cancel) << c.type;
      // OK sits 8 pixels left of cancel.
      EXPECT_EQ(box.BtnOk()->geometry().right() + 1 + 8, box.BtnCancle()->x()) << c.type;
    } else {
      EXPECT_EQ(box.BtnOk()->geometry(), box.BtnCancle()->geometry()) << c.type;
    }
    EXPECT_EQ(box.CbMulti()->isVisible(), c.check) << c.type;
    EXPECT_EQ(box.LbInfo()->text(), QStringLiteral("内容"));
    box.close();
  }
}

TEST(MessageDlg, WarningFlagAndTitleOfAYesNoQuestion) {
  TVclMessageDlgForm* seen = nullptr;
  QString title, ok, cancel;
  TDialogIconType icon = dit_Hint;
  QSize size;
  OnModal<TVclMessageDlgForm>([&](TVclMessageDlgForm* box) {
    seen = box;
    title = box->windowTitle();
    icon = box->IconType();
    ok = box->BtnOk()->Caption();
    cancel = box->BtnCancle()->Caption();
    size = box->size();
    // Only the close button in the title bar.
    EXPECT_TRUE(box->TitleCtl()->Button(sbClose)->isVisible());
    EXPECT_FALSE(box->TitleCtl()->Button(sbMin)->isVisible());
    EXPECT_FALSE(box->TitleCtl()->Button(sbMax)->isVisible());
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    Click(box->TitleCtl()->Button(sbClose));
  });
  EXPECT_EQ(ShowMessageDlg(QStringLiteral("删除这张硫酸纸？"), DT_Ask_YESNO, nullptr, true,
                           QStringLiteral("删除硫酸纸")),
            DR_None);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(title, QStringLiteral("删除硫酸纸"));
  EXPECT_EQ(icon, dit_Warning);
  EXPECT_EQ(ok, QStringLiteral("是"));
  EXPECT_EQ(cancel, QStringLiteral("否"));
  EXPECT_EQ(size, QSize(335, 150));
}

TEST(MessageDlg, KeysFollowTheFocusedButton) {
  // Enter on the focused OK (the first focus) answers yes; with cancel focused, no.
  OnModal<TVclMessageDlgForm>([](TVclMessageDlgForm* box) { QTest::keyClick(box->BtnOk(), Qt::Key_Return); });
  EXPECT_EQ(ShowMessageDlg(QStringLiteral("?"), DT_Ask_YESNO), DR_Yes);
  OnModal<TVclMessageDlgForm>([](TVclMessageDlgForm* box) {
    box->BtnCancle()->setFocus();
    QTest::keyClick(box->BtnCancle(), Qt::Key_Space);
  });
  EXPECT_EQ(ShowMessageDlg(QStringLiteral("?"), DT_Ask_OKCANCEL), DR_Cancel);
  // Space on the focused check box ticks it and answers nothing; Enter there is not OK.
  OnModal<TVclMessageDlgForm>([](TVclMessageDlgForm* box) {
    box->CbMulti()->setFocus();
    QTest::keyClick(box->CbMulti(), Qt::Key_Space);
    EXPECT_TRUE(box->CbMulti()->Checked());
    EXPECT_TRUE(box->isVisible());
    QTest::keyClick(box->CbMulti(), Qt::Key_Return);
  });
  EXPECT_EQ(ShowMessageDlg(QStringLiteral("?"), DT_Ask_YESNOMul), DR_NoMul);
  // With OK as the only button, Enter gives its answer wherever the focus is; Esc still answers nothing.
  OnModal<TVclMessageDlgForm>([](TVclMessageDlgForm* box) {
    Click(box->CbMulti());
    QTest::keyClick(box->CbMulti(), Qt::Key_Return);
  });
  EXPECT_EQ(ShowMessageDlg(QStringLiteral("?"), DT_Ask_YesMul), DR_YESMul);
  OnModal<TVclMessageDlgForm>([](TVclMessageDlgForm* box) {
    Click(box->CbMulti());
    QTest::keyClick(box->BtnOk(), Qt::Key_Escape);
  });
  EXPECT_EQ(ShowMessageDlg(QStringLiteral("?"), DT_Ask_YesMul), DR_None);
  // Of three answers, Tab walks from save to "不保存", and Enter there gives its answer.
  OnModal<TVclMessageDlgForm>([](TVclMessageDlgForm* box) {
    QTest::keyClick(box->BtnOk(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box->BtnDiscard());
    QTest::keyClick(box->BtnDiscard(), Qt::Key_Return);
  });
  EXPECT_EQ(ShowMessageDlg(QStringLiteral("?"), DT_Ask_SaveDiscardCancel), DR_No);
  OnModal<TVclMessageDlgForm>([](TVclMessageDlgForm* box) { QTest::keyClick(box->BtnOk(), Qt::Key_Return); });
  EXPECT_EQ(ShowMessageDlg(QStringLiteral("?"), DT_Ask_SaveDiscardCancel), DR_Yes);
}

TEST(MessageDlg, PlacementKeepsInsideTheWorkAreaAndOffTheLeftEdge) {
  const QRect wa(0, 0, 1280, 900);
  const QSize box(335, 150);
  struct Case {
    QRect owner;
    QPoint at;
  } cases[] = {
      // Well inside: centred on the owner (offsets rounded, ties to even).
      {QRect(100, 100, 800, 600), QPoint(100 + 232, 100 + 225)},
      {QRect(100, 100, 801, 601), QPoint(100 + 233, 100 + 226)},
      // Near the bottom: moved up to the work area's bottom.
      {QRect(200, 700, 600, 400), QPoint(200 + 132, 900 - 150)},
      // Near the left edge: never closer than 20 pixels.
      {QRect(-300, 100, 400, 300), QPoint(20, 100 + 75)},
      {QRect(0, 100, 335, 300), QPoint(20, 175)},
      // Both at once.
      {QRect(-400, 800, 300, 300), QPoint(20, 750)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TVclMessageDlgForm::PlacementOver(c.owner, box, wa), c.at) << c.owner.x() << "," << c.owner.y();
  // A work area that does not start at the origin.
  EXPECT_EQ(TVclMessageDlgForm::PlacementOver(QRect(1280, 700, 600, 400), box, QRect(1280, 30, 1920, 1050)),
            QPoint(1280 + 132, 700 + 125));
  EXPECT_EQ(TVclMessageDlgForm::PlacementOver(QRect(1200, 900, 100, 400), box, QRect(1280, 30, 1920, 1050)),
            QPoint(1300, 1080 - 150));
}

TEST(MessageDlg, OwnedByAWindowNearTheBottomOfTheScreen) {
  QWidget owner;
  const QRect wa = owner.screen()->availableGeometry();
  owner.setGeometry(wa.left() - 200, wa.bottom() - 100, 400, 400);
  owner.show();
  QTest::qWait(10);
  QPoint at;
  OnModal<TVclMessageDlgForm>([&](TVclMessageDlgForm* box) {
    at = box->pos();
    box->close();
  });
  ShowMessageDlg(QStringLiteral("底部"), DT_Hint, &owner);
  const QRect o = owner.frameGeometry();
  EXPECT_EQ(at, TVclMessageDlgForm::PlacementOver(o, QSize(335, 150), wa));
  EXPECT_LE(at.y() + 150, wa.top() + wa.height());
  EXPECT_GE(at.x(), wa.left() + 20);
}

TEST(MessageDlg, WithoutOwnerTheDefaultOwnerIsUsed) {
  QWidget editor;
  editor.setGeometry(100, 100, 900, 600);
  editor.show();
  SetDefaultDialogOwner(&editor);
  QWidget* parent = nullptr;
  OnModal<TVclMessageDlgForm>([&](TVclMessageDlgForm* box) {
    parent = box->parentWidget();
    box->close();
  });
  ShowMessageDlg(QStringLiteral("默认"), DT_Hint);
  EXPECT_EQ(parent, &editor);
  SetDefaultDialogOwner(nullptr);
  EXPECT_EQ(DefaultDialogOwner(), nullptr);
  {
    auto* gone = new QWidget;
    SetDefaultDialogOwner(gone);
    delete gone;
    EXPECT_EQ(DefaultDialogOwner(), nullptr);
  }
}

TEST(InputBox, LengthLimitConfirmAndCancel) {
  // Typing past the limit of a sheet name stops at 17 characters; OK gives the text back.
  QString text = QStringLiteral("硫酸纸1");
  QString hint;
  OnModal<TVclInputBoxForm>([&](TVclInputBoxForm* box) {
    hint = box->LbHint()->text();
    EXPECT_EQ(box->focusWidget(), box->EdtText()->Editor());
    EXPECT_EQ(box->EdtText()->Text(), QStringLiteral("硫酸纸1"));
    box->EdtText()->Editor()->selectAll();
    QTest::keyClicks(box->EdtText()->Editor(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    Click(box->BtnOk());
  });
  EXPECT_TRUE(ShowInputBox(QStringLiteral("重命名"), QStringLiteral("请输入名称："), text, nullptr, 17));
  EXPECT_EQ(text, QStringLiteral("abcdefghijklmnopq"));
  EXPECT_EQ(hint, QStringLiteral("请输入名称："));

  struct Case {
    std::function<void(TVclInputBoxForm*)> act;
    bool confirmed;
  } cases[] = {
      {[](TVclInputBoxForm* b) { QTest::keyClick(b->EdtText()->Editor(), Qt::Key_Return); }, true},
      {[](TVclInputBoxForm* b) { QTest::keyClick(b->EdtText()->Editor(), Qt::Key_Escape); }, false},
      {[](TVclInputBoxForm* b) { Click(b->BtnCancle()); }, false},
      {[](TVclInputBoxForm* b) { Click(b->TitleCtl()->Button(sbClose)); }, false},
      {[](TVclInputBoxForm* b) {
         b->BtnCancle()->setFocus();
         QTest::keyClick(b->BtnCancle(), Qt::Key_Return);
       },
       false},
  };
  for (const Case& c : cases) {
    QString t = QStringLiteral("旧名");
    OnModal<TVclInputBoxForm>([&](TVclInputBoxForm* box) {
      QTest::keyClicks(box->EdtText()->Editor(), QStringLiteral("x y"));
      c.act(box);
    });
    EXPECT_EQ(ShowInputBox(QStringLiteral("重命名"), QString(), t), c.confirmed);
    EXPECT_EQ(t, c.confirmed ? QStringLiteral("旧名x y") : QStringLiteral("旧名"));
  }
}

TEST(InputBox, LayoutAndPlacementBesideTheEditor) {
  TVclInputBoxForm box;
  box.Setup(QStringLiteral("标题"), QString(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 17);
  EXPECT_EQ(box.EdtText()->Text().size(), 17);
  EXPECT_EQ(box.EdtText()->pos(), QPoint(19, 30));
  EXPECT_EQ(box.windowTitle(), QStringLiteral("标题"));
  EXPECT_EQ(box.size(), QSize(300, 150));

  QWidget editor;
  editor.setGeometry(40, 60, 1000, 700);
  editor.show();
  QTest::qWait(10);
  const QRect o = editor.frameGeometry();
  box.PlaceOver(&editor, true);
  EXPECT_EQ(box.pos(), QPoint(o.left() + 15, o.top() + (o.height() - 150) / 2));
  box.PlaceOver(&editor, false);
  EXPECT_EQ(box.pos(), QPoint(o.left() + (o.width() - 300) / 2, o.top() + (o.height() - 150) / 2));
  editor.move(-100, 60);
  QTest::qWait(10);
  box.PlaceOver(&editor, true);
  EXPECT_EQ(box.x(), 0);
}

TEST(PaperColor, EachButtonGivesItsColour) {
  struct Case {
    std::function<TXGButton*(TfrmSetPaperColor*)> button;
    quint32 color;
  } cases[] = {
      {[](TfrmSetPaperColor* f) { return f->btnYellow(); }, qRgba(236, 236, 170, 75)},
      {[](TfrmSetPaperColor* f) { return f->BtnWhite(); }, qRgba(255, 255, 255, 75)},
      {[](TfrmSetPaperColor* f) { return f->BtnBlue(); }, qRgba(84, 170, 236, 75)},
  };
  for (const Case& c : cases) {
    QString title;
    OnModal<TfrmSetPaperColor>([&](TfrmSetPaperColor* form) {
      title = form->windowTitle();
      EXPECT_EQ(form->size(), QSize(290, 141));
      Click(c.button(form));
    });
    quint32 color = 0;
    EXPECT_TRUE(SelectPaperColor(color));
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(title, QStringLiteral("选择硫酸纸颜色"));
    EXPECT_EQ(PaperColorForm(), nullptr);
  }
}

TEST(PaperColor, ClosingWithoutAChoiceAndAChooserAlreadyOpen) {
  std::function<void(TfrmSetPaperColor*)> closes[] = {
      [](TfrmSetPaperColor* f) { QTest::keyClick(f, Qt::Key_N); },
      [](TfrmSetPaperColor* f) { QTest::keyClick(f, Qt::Key_Escape); },
      [](TfrmSetPaperColor* f) { Click(f->BtnClose()); },
  };
  for (const auto& close : closes) {
    OnModal<TfrmSetPaperColor>(close);
    quint32 color = 7;
    EXPECT_FALSE(SelectPaperColor(color));
    EXPECT_EQ(color, 7u);
  }
  // A second request while the chooser is up: refused, the open one stays and still answers.
  bool second = true;
  quint32 secondColor = 7;
  OnModal<TfrmSetPaperColor>([&](TfrmSetPaperColor* form) {
    second = SelectPaperColor(secondColor);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(PaperColorForm(), form);
    Click(form->BtnBlue());
  });
  quint32 color = 0;
  EXPECT_TRUE(SelectPaperColor(color));
  EXPECT_FALSE(second);
  EXPECT_EQ(secondColor, 7u);
  EXPECT_EQ(color, TfrmSetPaperColor::BlueColor);
}

class ToolWindowsTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    TToolWindowEvents events;
    events.OnColorClick = [this](TXGColorButton*, T2DPenColor AColor) { Colors.push_back(AColor); };
    events.OnWidthClick = [this](TXGToolButton*, int AWidth) {
      Widths.push_back(AWidth);
      // What the editor's handler does without a selection.
      Sheet->PenStyte()->SetPenThickness(WidthToPenThickness(AWidth));
    };
    events.OnClosed = [this] { ++Closed; };
    SetToolWindowEvents(events);
    Sheet = NewSheet();
  }
  void TearDown() override {
    ClosePenStyteDlg();
    CloseEraserSizeDlg();
    SetToolWindowEvents({});
    SheetFixture::TearDown();
  }
  static int DownColor(TfrmSetPenStyte* AForm) {
    int down = -1;
    for (int i = 0; i < 6; ++i)
      if (AForm->ColorButton(i)->IsDown()) {
        EXPECT_EQ(down, -1) << "two colours down";
        down = i;
      }
    return down;
  }
  static int DownWidth(TfrmSetPenStyte* AForm) {
    int down = -1;
    for (int i = 0; i < 3; ++i)
      if (AForm->WidthButton(i)->IsDown()) {
        EXPECT_EQ(down, -1) << "two widths down";
        down = i;
      }
    return down;
  }

  TSketraLayer* Sheet = nullptr;
  std::vector<T2DPenColor> Colors;
  std::vector<int> Widths;
  int Closed = 0;
};

TEST_F(ToolWindowsTest, EraserSliderStaysWithinOneToSixtyAndDrivesTheRadius) {
  FPanel->SetEraserRadius(5);
  ShowEraserSizeDlg(Sheet);
  TfrmEraserSize* form = EraserSizeDlg();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(IsEraserSizeDlgShowing());
  EXPECT_EQ(form->size(), QSize(240, 75));
  EXPECT_EQ(form->TbEraserSize()->value(), 5);
  EXPECT_EQ(form->LabEraserSize()->text(), QStringLiteral("5像素"));
  struct Case {
    int set, value;
  } cases[] = {{0, 1}, {-20, 1}, {1, 1}, {33, 33}, {60, 60}, {61, 60}, {500, 60}};
  for (const Case& c : cases) {
    form->TbEraserSize()->setValue(c.set);
    EXPECT_EQ(form->TbEraserSize()->value(), c.value) << c.set;
    EXPECT_EQ(FPanel->EraserRadius(), c.value) << c.set;
    EXPECT_EQ(form->LabEraserSize()->text(), QStringLiteral("%1像素").arg(c.value));
  }
  // The keys of the slider itself reach the same bounds.
  QTest::keyClick(form->TbEraserSize(), Qt::Key_Home);
  EXPECT_EQ(FPanel->EraserRadius(), 1);
  QTest::keyClick(form->TbEraserSize(), Qt::Key_Left);
  EXPECT_EQ(FPanel->EraserRadius(), 1);
  QTest::keyClick(form->TbEraserSize(), Qt::Key_End);
  QTest::keyClick(form->TbEraserSize(), Qt::Key_PageUp);
  EXPECT_EQ(FPanel->EraserRadius(), 60);
  EXPECT_EQ(form->LabEraserSize()->text(), QStringLiteral("60像素"));

  // At most one: a second request brings the same window forward.
  ShowEraserSizeDlg(Sheet);
  EXPECT_EQ(EraserSizeDlg(), form);
  // Releasing G closes it; the next request makes a new window.
  QTest::keyClick(form, Qt::Key_G);
  EXPECT_FALSE(IsEraserSizeDlgShowing());
  EXPECT_EQ(Closed, 1);
  QTest::qWait(10);  // the closed window frees itself
  ShowEraserSizeDlg(Sheet);
  EXPECT_TRUE(IsEraserSizeDlgShowing());
  CloseEraserSizeDlg();
  EXPECT_FALSE(IsEraserSizeDlgShowing());
  EXPECT_EQ(Closed, 2);
}

TEST_F(ToolWindowsTest, PenStyleShowsTheSelectedItemOrElseTheSheetsStyle) {
  T2DDrawObjectItem* item = Sheet->CreateDrawObject(DS_Rectangle);
  item->SetLocation({20, 20, 80, 60});
  struct Case {
    bool selected;
    QString itemColor;
    int itemWidth;
    T2DPenColor penColor;
    T2DPenThickness penWidth;
    int color, width;  // expected down buttons; -1: none
  } cases[] = {
      {false, "", 0, PC_Blue, PT_Three, PC_Blue, 2},
      {false, "", 0, PC_Black, PT_One, PC_Black, 0},
      {false, "", 0, PC_Green, PT_Two, PC_Green, 1},
      {true, PenColorToColorText(PC_Red), 3, PC_Blue, PT_Three, PC_Red, 1},
      {true, PenColorToColorText(PC_White), 6, PC_Black, PT_One, PC_White, 2},
      // A colour outside the table and a width that is not 1, 3 or 6 press nothing.
      {true, "4286578816", 2, PC_Blue, PT_Three, -1, -1},
  };
  for (const Case& c : cases) {
    Sheet->PenStyte()->SetPenColor(c.penColor);
    Sheet->PenStyte()->SetPenThickness(c.penWidth);
    if (c.selected) {
      item->SetPenColor(c.itemColor);
      item->SetThickness(c.itemWidth);
    }
    FPanel->SetCurDrawObject(c.selected ? item : nullptr);
    ShowPenStyteDlg(Sheet);
    TfrmSetPenStyte* form = PenStyteDlg();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->size(), QSize(210, 176));
    EXPECT_EQ(DownColor(form), c.color) << c.itemColor.toStdString() << " " << c.penColor;
    EXPECT_EQ(DownWidth(form), c.width) << c.itemWidth << " " << c.penWidth;
    ClosePenStyteDlg();
    QTest::qWait(1);
  }
  FPanel->SetCurDrawObject(nullptr);
}

TEST_F(ToolWindowsTest, PenStyleClicksRunTheEditorsHandlers) {
  Sheet->PenStyte()->SetPenColor(PC_Red);
  Sheet->PenStyte()->SetPenThickness(PT_One);
  ShowPenStyteDlg(Sheet);
  TfrmSetPenStyte* form = PenStyteDlg();
  ASSERT_NE(form, nullptr);
  Click(form->ColorButton(PC_Green));
  EXPECT_EQ(Colors, std::vector<T2DPenColor>{PC_Green});
  EXPECT_EQ(DownColor(form), PC_Green);
  // A width click runs the handler, then the window shows the sheet again.
  Click(form->WidthButton(2));
  EXPECT_EQ(Widths, std::vector<int>{6});
  EXPECT_EQ(DownWidth(form), 2);
  Click(form->WidthButton(1));
  EXPECT_EQ(Widths, (std::vector<int>{6, 3}));
  EXPECT_EQ(DownWidth(form), 1);
  // At most one window; G closes it.
  ShowPenStyteDlg(Sheet);
  EXPECT_EQ(PenStyteDlg(), form);
  QTest::keyClick(form, Qt::Key_G);
  EXPECT_FALSE(IsPenStyteDlgShowing());
  EXPECT_EQ(Closed, 1);
}

TEST_F(ToolWindowsTest, ASheetGoingAwayClosesItsWindows) {
  TSketraLayer* other = NewSheet(12);
  ShowPenStyteDlg(Sheet);
  ShowEraserSizeDlg(other);
  CloseToolWindowsOf(Sheet);
  EXPECT_FALSE(IsPenStyteDlgShowing());
  EXPECT_TRUE(IsEraserSizeDlgShowing());
  CloseToolWindowsOf(other);
  EXPECT_FALSE(IsEraserSizeDlgShowing());
}

namespace {
void Enter(QWidget* AWidget) {
  QEnterEvent e(QPointF(10, 10), QPointF(10, 10), AWidget->mapToGlobal(QPointF(10, 10)));
  QApplication::sendEvent(AWidget, &e);
}
void Leave(QWidget* AWidget) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(AWidget, &e);
}
}  // namespace

TEST(StartButton, AnimationRunsForwardOnEnterAndBackFromWhereItIsOnLeave) {
  TStartButton button;
  ASSERT_EQ(button.PictureCount(), 5);
  EXPECT_EQ(button.size(), QSize(50, 50));
  EXPECT_EQ(button.windowTitle(), QStringLiteral("系统按钮"));
  EXPECT_TRUE(button.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(button.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(button.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_FALSE(button.IsPlaying());
  Enter(&button);
  EXPECT_EQ(button.PlayMode(), pm_Enter);
  EXPECT_TRUE(button.IsPlaying());
  button.PlayStep();
  button.PlayStep();
  EXPECT_EQ(button.PictureIndex(), 2);
  // Leaving midway plays back from frame 2.
  Leave(&button);
  EXPECT_EQ(button.PlayMode(), pm_Leave);
  EXPECT_TRUE(button.IsPlaying());
  button.PlayStep();
  EXPECT_EQ(button.PictureIndex(), 1);
  button.PlayStep();
  EXPECT_EQ(button.PictureIndex(), 0);
  EXPECT_TRUE(button.IsPlaying());
  button.PlayStep();  // at frame 0 the timer stops
  EXPECT_EQ(button.PictureIndex(), 0);
  EXPECT_FALSE(button.IsPlaying());
  // Forward stops at the last frame with the timer still running.
  Enter(&button);
  for (int i = 0; i < 8; ++i) button.PlayStep();
  EXPECT_EQ(button.PictureIndex(), 4);
  EXPECT_TRUE(button.IsPlaying());
}

TEST(StartButton, WithoutFramesTheBackgroundStillTakesClicks) {
  QTemporaryDir empty;
  TStartButton button(nullptr, empty.path() + QStringLiteral("/"));
  EXPECT_EQ(button.PictureCount(), 0);
  const QImage img = button.Compose();
  for (QPoint p : {QPoint(0, 0), QPoint(25, 25), QPoint(49, 49)}) EXPECT_EQ(qAlpha(img.pixel(p)), 1);
  Enter(&button);
  button.PlayStep();
  EXPECT_EQ(button.PictureIndex(), 0);
  int clicks = 0;
  button.OnClick = [&](TStartButton* Sender) {
    EXPECT_EQ(Sender, &button);
    ++clicks;
  };
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(48, 48));
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(button.MenuPoint(), button.mapToGlobal(QPoint(0, 50)));
}

TEST(StartButton, FramesAreCentredAndCloseRequestsAreIgnored) {
  TStartButton button;
  const QImage img = button.Compose();
  // The 48-pixel frame sits 1 pixel in; the border keeps the clickable background.
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 1);
  EXPECT_GT(qAlpha(img.pixel(25, 25)), 1);
  button.show();
  QTest::qWait(10);
  EXPECT_FALSE(button.close());
  EXPECT_TRUE(button.isVisible());
  QCloseEvent e;
  QApplication::sendEvent(&button, &e);
  EXPECT_FALSE(e.isAccepted());
  EXPECT_TRUE(button.isVisible());
}

TEST(StartButton, WithoutACompositorTheWindowIsCutToTheFrame) {
  XGSetCompositingOverride(0);
  {
    TStartButton button;
    EXPECT_FALSE(button.mask().isEmpty());
    EXPECT_FALSE(button.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(button.mask().contains(QPoint(25, 25)));
    // The halo grows with the frames: the cut follows.
    const QRegion first = button.mask();
    Enter(&button);
    for (int i = 0; i < 4; ++i) button.PlayStep();
    EXPECT_GT(button.mask().boundingRect().width(), first.boundingRect().width());
    QTemporaryDir empty;
    TStartButton bare(nullptr, empty.path() + QStringLiteral("/"));
    EXPECT_TRUE(bare.mask().isEmpty());  // the whole square
  }
  XGSetCompositingOverride(1);
  {
    TStartButton button;
    EXPECT_TRUE(button.mask().isEmpty());
  }
  XGSetCompositingOverride(-1);
}

TEST_F(ToolWindowsTest, TheEditorWindowIsTheWindowsParent) {
  QWidget editor;
  editor.setGeometry(50, 50, 800, 600);
  editor.show();
  SetDefaultDialogOwner(&editor);
  ShowPenStyteDlg(Sheet);
  ShowEraserSizeDlg(Sheet);
  ASSERT_TRUE(IsPenStyteDlgShowing() && IsEraserSizeDlgShowing());
  EXPECT_EQ(PenStyteDlg()->parentWidget(), &editor);
  EXPECT_EQ(EraserSizeDlg()->parentWidget(), &editor);
  EXPECT_TRUE(PenStyteDlg()->isWindow());
  // Without a sheet nothing opens.
  ClosePenStyteDlg();
  ShowPenStyteDlg(nullptr);
  EXPECT_FALSE(IsPenStyteDlgShowing());
  CloseEraserSizeDlg();
  SetDefaultDialogOwner(nullptr);
  QTest::qWait(1);
}

TEST(StartButton, LetsTheProgramQuitOnceItsEditorHasClosed) {
  // The application closes every shown window before it quits; a button that refused would keep a
  // program with a closed editor running.
  QWidget editor;
  auto* button = new TStartButton(&editor);
  editor.show();
  button->show();
  QTest::qWait(10);
  EXPECT_FALSE(button->close());
  EXPECT_TRUE(button->isVisible());
  editor.hide();
  EXPECT_TRUE(button->close());
  EXPECT_FALSE(button->isVisible());
}
