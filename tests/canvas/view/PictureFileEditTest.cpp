// "编辑" of a picture's menu, through the view's menu: the picture's copy goes to the desktop's image
// program (the URL handler for local files) and the item follows the program's saves; where that cannot
// work the entry is not offered.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTest>
#include <memory>

#include "SheetTestSupport.h"
#include "TDesktopImageProgram.h"
#include "canvas/TPictureFileEdit.h"
#include "canvas/TSheetItemMenu.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "drawing/T2DPictureItem.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGMenuItem.h"
#include "uikit/TXGPopupMenu.h"

namespace {

class PictureFileEditTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    FPanel = std::make_unique<T2DDrawPanel>();
    FPanel->SetCloud(&FCloud);
    FPanel->SetProjectID(42);
    FPanel->SetViewSize(400, 300);
    QImage picture(400, 300, QImage::Format_ARGB32);
    picture.fill(0xFFFFFFFFu);
    const QString base = FTemp.filePath(QStringLiteral("base.png"));
    ASSERT_TRUE(picture.save(base, "PNG"));
    ASSERT_TRUE(FPanel->LoadPicture(base));
    FPanel->OnShowMessage = [this](const QString& AText) { Messages << AText; };
    FView = std::make_unique<TPaintBox32Ex>();
    FView->resize(400, 300);
    FView->SetDrawPanel(FPanel.get());
    FView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FView.get()));
  }

  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    FView.reset();
    SheetFixture::TearDown();
  }

  QString Png(const QString& AName, QRgb AColor) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(AColor);
    const QString file = FTemp.filePath(AName);
    EXPECT_TRUE(image.save(file, "PNG"));
    return file;
  }

  T2DPictureItem* Picture(TSketraLayer* ASheet, const QString& AFile) {
    FPanel->SetInited(false);
    auto* picture = static_cast<T2DPictureItem*>(ASheet->CreateDrawObject(DS_Picture));
    if (!AFile.isEmpty()) picture->SetFileName(AFile);
    picture->SetLocation({50, 50, 110, 90});
    FPanel->SetInited();
    return picture;
  }

  // The captions the view's menu shows for the item, as a right click opens it.
  QStringList MenuFor(TSketraLayer* ASheet, T2DPictureItem* AItem) {
    TSheetItemMenu* menu = FPanel->ItemMenu(ASheet, TItemMenuKind::Picture);
    menu->SetItemTags(AItem);
    menu->PopupAtViewPoint(60, 60);
    EXPECT_TRUE(FView->ItemMenu()->IsPopup());
    QStringList captions;
    TXGMenuItem& entries = FView->ItemMenu()->Items();
    for (int i = 0; i < entries.Count(); ++i) captions << entries.Item(i)->Caption;
    return captions;
  }

  void Choose(const QString& ACaption) {
    TXGMenuItem& entries = FView->ItemMenu()->Items();
    FView->ItemMenu()->Hide();
    for (int i = 0; i < entries.Count(); ++i)
      if (entries.Item(i)->Caption == ACaption) return entries.Item(i)->Click();
    ADD_FAILURE() << "no entry " << ACaption.toStdString();
  }

  // What an image program does when it saves: a new file renamed over the old one.
  static void SaveAs(const QString& AFile, QRgb AColor) {
    QImage image(40, 25, QImage::Format_RGB32);
    image.fill(AColor);
    QSaveFile file(AFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&file, "PNG"));
    ASSERT_TRUE(file.commit());
  }

  static QRgb Shown(const T2DPictureItem* AItem) { return AItem->Bitmap().Pixel(10, 10) | 0xFF000000u; }

  std::unique_ptr<TPaintBox32Ex> FView;
  QStringList Messages;
};

}  // namespace

TEST_F(PictureFileEditTest, EditOpensACopyInTheImageProgramAndThePictureFollowsItsSaves) {
  TDesktopImageProgram program;
  QList<QUrl> opened;
  program.OnOpen = [&](const QUrl& AUrl) { opened << AUrl; };
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &program, "Open");
  TSketraLayer* sheet = NewSheet(11);
  const QString original = Png(QStringLiteral("photo.png"), 0xFFC02020u);
  T2DPictureItem* picture = Picture(sheet, original);
  sheet->SetModified(false);

  EXPECT_EQ(MenuFor(sheet, picture), (QStringList{QStringLiteral("删除"), QStringLiteral("编辑"),
                                                  QStringLiteral("默认大小"), QStringLiteral("默认角度")}));
  Choose(QStringLiteral("编辑"));
  ASSERT_EQ(opened.size(), 1);
  ASSERT_TRUE(opened[0].isLocalFile());
  const QString copy = opened[0].toLocalFile();
  // A copy of its own in the project folder, not the file other items or the sheet may share.
  EXPECT_NE(QFileInfo(copy).canonicalFilePath(), QFileInfo(original).canonicalFilePath());
  EXPECT_TRUE(copy.startsWith(QDir(ProjectFolder()).filePath(QStringLiteral("Edits")))) << copy.toStdString();
  EXPECT_EQ(QImage(copy).pixel(0, 0), 0xFFC02020u);
  EXPECT_FALSE(sheet->Modified());

  // Saved by renaming a new file over the copy, then written again in place.
  SaveAs(copy, 0xFF2050D0u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(picture) == 0xFF2050D0u; }, 5000));
  EXPECT_EQ(picture->FileName(), copy);
  EXPECT_TRUE(sheet->Modified());
  EXPECT_EQ(picture->Location(), (TFloatRect{50, 50, 110, 90})) << "keeps its place and size";
  {
    QImage green(40, 25, QImage::Format_RGB32);
    green.fill(0xFF20A040u);
    ASSERT_TRUE(green.save(copy, "PNG"));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(picture) == 0xFF20A040u; }, 5000));
  EXPECT_EQ(QImage(original).pixel(0, 0), 0xFFC02020u) << "the original is untouched";

  // A half-written save changes nothing; the item still shows the last whole picture.
  {
    QFile broken(copy);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n broken");
  }
  QTest::qWait(700);
  EXPECT_EQ(Shown(picture), 0xFF20A040u);

  // Once the item is deleted, later saves leave everything alone.
  FPanel->SetCurPaperLayer(sheet);
  FPanel->SetCurDrawObject(picture);
  sheet->DeleteSelectObject();
  SaveAs(copy, 0xFF000000u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return FPanel->PictureEdit().WatchedFiles().isEmpty(); }, 5000));
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PictureFileEditTest, EditIsOfferedOnlyWhereItCanWork) {
  TSketraLayer* mine = NewSheet(11);
  TSketraLayer* theirs = NewSheet(12, 8);
  const QString file = Png(QStringLiteral("photo.png"), 0xFFC02020u);
  const QStringList withEdit{QStringLiteral("删除"), QStringLiteral("编辑"), QStringLiteral("默认大小"),
                             QStringLiteral("默认角度")};
  const QStringList withoutEdit{QStringLiteral("删除"), QStringLiteral("默认大小"),
                                QStringLiteral("默认角度")};
  // Another user's sheet, and a picture whose file is gone: nothing to edit.
  EXPECT_EQ(MenuFor(theirs, Picture(theirs, file)), withoutEdit);
  T2DPictureItem* lost = Picture(mine, file);
  lost->SetFileName(FTemp.filePath(QStringLiteral("gone.png")));
  EXPECT_EQ(MenuFor(mine, lost), withoutEdit);

  // No program on this desktop opens pictures (the offscreen platform has none): the first try says
  // so, leaves no copy behind, and the entry is not offered again.
  T2DPictureItem* picture = Picture(mine, file);
  ASSERT_EQ(MenuFor(mine, picture), withEdit);
  Choose(QStringLiteral("编辑"));
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0], QStringLiteral("无法打开图片：系统没有可以编辑图片的默认程序"));
  EXPECT_TRUE(QDir(QDir(ProjectFolder()).filePath(QStringLiteral("Edits")))
                  .entryList(QDir::Files | QDir::NoDotAndDotDot)
                  .isEmpty());
  EXPECT_FALSE(mine->Modified());
  EXPECT_EQ(MenuFor(mine, picture), withoutEdit);
  FView->ItemMenu()->Hide();
}
