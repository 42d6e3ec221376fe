// The window's boxes and nested event loops while the host removes the sheet they act on: the row
// menu's rename, recolour and delete, the picture tool's open dialog, and the tool windows beside the
// drawing.
// Run under AddressSanitizer, a sheet freed under an open box stops the test.
#include <QFileDialog>
#include <QSlider>

#include "canvas/view/TPaintBox32Ex.h"
#include "editor/TfrmEraserSize.h"
#include "editor/TfrmSetPaperColor.h"
#include "editor/TfrmSetPenStyte.h"
#include "tests/editor/PaperEditorServiceFixture.h"
#include "uikit/TXGImageButton.h"

namespace {

using namespace editor_service_test;

constexpr qint32 kBobSheet = TCloudServiceProcess::kBobSheet;

int RowOf(const TOstrelPaperEditor& AEditor, qint32 APaperID) {
  for (int r = 0; r < AEditor.DrawPanel()->PaperLayerList().Count(); ++r)
    if (AEditor.SheetList().PaperOfRow(r)->Config()->PaperID() == APaperID) return r;
  return -1;
}

class PaperEditorModalTest : public PaperEditorServiceTest {
 protected:
  // A new sheet of Alice's on the cloud, then the window opened on the project, that sheet current.
  void OpenWithANewSheet() {
    std::unique_ptr<TSketraCloud> other = MakeCloudClient(FService, kAlice, FService.AliceToken);
    TSketraConfigItem created;
    ASSERT_TRUE(other->CreateNewPaperLayer(kProject, QString(), QStringLiteral("4294901760"), &created))
        << other->LastError()->GetShowErrorMsg().toStdString();
    FSheetID = created.PaperID();
    Open(kAlice, FService.AliceToken);
    ASSERT_NE(Sheet(FSheetID), nullptr);
    FRows = FEditor->DrawPanel()->PaperLayerList().Count();
    FEditor->SheetList().SelectPaperLayer(Sheet(FSheetID), true);
    ASSERT_EQ(FEditor->DrawPanel()->CurPaperLayer(), Sheet(FSheetID));
  }

  // The group's manager deletes the sheet on the cloud, and the host tells the editor.
  void DeleteTheSheetElsewhere() {
    std::unique_ptr<TSketraCloud> other = MakeCloudClient(FService, kAlice, FService.AliceToken);
    ASSERT_TRUE(other->DeletePaperLayer(kProject, FSheetID))
        << other->LastError()->GetShowErrorMsg().toStdString();
    FEditor->HostMessage(Message(FEditor->AppDeleteProjectMessage(), kProject, FSheetID));
  }

  // Once the command has returned, the host's removal has been applied.
  void ExpectTheSheetGone() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return Sheet(FSheetID) == nullptr; }, 5000));
    EXPECT_EQ(FEditor->SheetList().PaperListBox()->DataCount(), FRows - 1);
    EXPECT_NE(Sheet(kBobSheet), nullptr);
  }

  qint32 FSheetID = 0;
  int FRows = 0;
};

// A step that lets the host remove Alice's sheet while the box is open, then answers it.
TModalStep RemovedMeanwhile(std::function<void()> ARemove, TModalStep AAnswer) {
  return [ARemove = std::move(ARemove), AAnswer = std::move(AAnswer)](QWidget* AWindow) {
    ARemove();
    AAnswer(AWindow);
  };
}

TEST_F(PaperEditorModalTest, RowMenuBoxOutlivesTheSheetTheHostRemoved) {
  struct TCase {
    const char* Name;
    bool Rename;
    TModalStep Answer;
    std::vector<QString> Shown;  // after the first box, which names the sheet
  };
  const QString gone = QStringLiteral("box:重命名失败，硫酸纸「%1」已在云端被删除");
  const std::vector<TCase> cases = {
      {"rename confirmed", true, TypeText(QStringLiteral("二层改造")), {gone}},
      {"rename cancelled", true, PressCancel(), {}},
      {"delete, yes", false, PressYes(), {}},
      {"delete, no", false, PressNo(), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenWithANewSheet();
    FEditor->SheetList().ShowPaperList(true);
    FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, FSheetID));
    const QString name = Sheet(FSheetID)->Config()->PaperName();
    std::vector<TModalStep> steps{RemovedMeanwhile([&] { DeleteTheSheetElsewhere(); }, c.Answer)};
    for (size_t i = 0; i < c.Shown.size(); ++i) steps.push_back(PressOk());
    const TModalLog seen = DriveModals(steps, [&] {
      if (c.Rename)
        FEditor->SheetList().nRenamePaperClick();
      else
        FEditor->SheetList().nDeletePaperClick();
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], c.Rename ? QStringLiteral("input:%1/17").arg(name)
                                : QStringLiteral("box:是否删除硫酸纸 %1？").arg(name));
    QStringList rest(seen.begin() + 1, seen.end());
    QStringList expected;
    for (const QString& s : c.Shown) expected << s.arg(name);
    // No request for the sheet went out: the cloud would have answered that it is not there.
    EXPECT_EQ(rest.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
    ExpectTheSheetGone();
    FEditor.reset();
  }
}

TEST_F(PaperEditorModalTest, ColourChooserOutlivesTheSheetTheHostRemoved) {
  const auto chooseBlue = [](QWidget* AWindow) {
    auto* chooser = dynamic_cast<TfrmSetPaperColor*>(AWindow);
    ASSERT_NE(chooser, nullptr);
    chooser->BtnBlue()->OnClick(chooser->BtnBlue());
  };
  const auto closeIt = [](QWidget* AWindow) { AWindow->close(); };
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "a colour chosen" : "the chooser closed");
    OpenWithANewSheet();
    FEditor->SheetList().ShowPaperList(true);
    FEditor->SheetList().PaperListBox()->SetItemIndex(RowOf(*FEditor, FSheetID));
    const QString name = Sheet(FSheetID)->Config()->PaperName();
    std::vector<TModalStep> steps{RemovedMeanwhile([&] { DeleteTheSheetElsewhere(); },
                                                   chosen ? TModalStep(chooseBlue) : TModalStep(closeIt))};
    if (chosen) steps.push_back(PressOk());
    const TModalLog seen = DriveModals(steps, [&] { FEditor->SheetList().nRecolorPaperClick(); });
    ASSERT_FALSE(seen.empty());
    // No request for the sheet went out: the cloud would have answered that it is not there.
    const TModalLog expected =
        chosen ? TModalLog{seen[0], QStringLiteral("box:更改颜色失败，硫酸纸「%1」已在云端被删除").arg(name)}
               : TModalLog{seen[0]};
    EXPECT_EQ(seen, expected);
    ExpectTheSheetGone();
    FEditor.reset();
  }
}

TEST_F(PaperEditorModalTest, PictureChosenForASheetTheHostRemovedMeanwhile) {
  OpenWithANewSheet();
  const QString picture = FData.filePath("picture.png");
  QImage image(24, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  const int bobsItems = Sheet(kBobSheet)->DrawObjectList().Count();

  TModalLog seen;
  // The picture placed is unsaved work: the sheet deleted meanwhile stays with it, and the user is told.
  const auto told = Answering(DR_OK, [&] {
    seen = DriveModals({RemovedMeanwhile([&] { DeleteTheSheetElsewhere(); },
                                         [&](QWidget* AWindow) {
                                           auto* dialog = qobject_cast<QFileDialog*>(AWindow);
                                           ASSERT_NE(dialog, nullptr);
                                           dialog->selectFile(picture);
                                           static_cast<QDialog*>(dialog)->accept();
                                         })},
                       [&] { FEditor->ToolBar().btnPictureClick(FEditor->Component("btnPicture")); });
    QTest::qWait(500);
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], QStringLiteral("other:QFileDialog"));
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(told[0].Text.contains(QStringLiteral("已在云端被删除"))) << told[0].Text.toStdString();
  ASSERT_NE(Sheet(FSheetID), nullptr);
  EXPECT_TRUE(Sheet(FSheetID)->Modified());
  // The picture went nowhere else.
  EXPECT_EQ(Sheet(kBobSheet)->DrawObjectList().Count(), bobsItems);
}

TEST_F(PaperEditorModalTest, ToolWindowOfASheetTheHostRemovedCloses) {
  struct TCase {
    const char* Name;
    std::function<void()> Open;
    std::function<bool()> Showing;
    std::function<void()> Use;
  };
  const std::vector<TCase> cases = {
      {"pen style", [&] { FEditor->ToolBar().mnStyleClick(); }, [] { return IsPenStyteDlgShowing(); },
       [] {
         if (TfrmSetPenStyte* form = PenStyteDlg()) QTest::mouseClick(form->WidthButton(2), Qt::LeftButton);
       }},
      {"eraser size",
       [&] {
         FEditor->ToolBar().btnPencilPicClick(FEditor->Component("btnEraser"));
         const QPoint at = FEditor->PaintBox()->rect().center();
         QTest::mouseClick(FEditor->PaintBox(), Qt::RightButton, Qt::NoModifier, at);
       },
       [] { return IsEraserSizeDlgShowing(); },
       [] {
         if (TfrmEraserSize* form = EraserSizeDlg()) form->TbEraserSize()->setValue(17);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenWithANewSheet();
    // Alice's other sheet becomes current once this one goes, with the tool she had.
    Sheet(kBobSheet)->SetVisible(false);
    c.Open();
    ASSERT_TRUE(QTest::qWaitFor(c.Showing, 2000));
    DeleteTheSheetElsewhere();
    ExpectTheSheetGone();
    // The window acted on that sheet alone: it is gone with it, and nothing reaches the sheet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !c.Showing(); }, 2000));
    c.Use();
    QTest::qWait(50);
    FEditor.reset();
  }
}

}  // namespace
