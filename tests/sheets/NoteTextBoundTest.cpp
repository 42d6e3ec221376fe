#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include "SheetTestSupport.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/NoteTextLimit.h"
#include "drawing/T2DAffineLineItem.h"
#include "drawing/T2DColorTextItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/TLinePoint.h"
#include "platform/core/SystemText.h"
#include "platform/json/JsonWriter.h"
#include "sheets/TSheetSnapshot.h"
#include "sheets/TSketraLayer.h"
#include "sheets/archive/TSheetArchiveLayout.h"

namespace {

using sketra::drawing::kMaxNoteTextLength;

// The characters that take the most room in an item's JSON or are easiest to get wrong: NUL (written
// \u0000), other control characters written raw, what the writer escapes, line and paragraph
// separators, a character of the Chinese plane and a pair of surrogates.
QString WorstText(qsizetype ALength) {
  static const QString kinds = QStringLiteral("\u0000\u0001\u001F\t\r\n\"\\/\u2028\u2029中\U0001F600x");
  QString text;
  text.reserve(ALength);
  while (text.size() < ALength) {
    const QChar c = kinds[text.size() % kinds.size()];
    // A pair only where both halves fit, so that the text is exactly ALength long.
    if (c.isHighSurrogate() || c.isLowSurrogate()) {
      if (text.size() + 2 > ALength) {
        text += QChar(0);
        continue;
      }
      text += QString(QChar(0xD83D)) + QChar(0xDE00);
      continue;
    }
    text += c;
  }
  return text;
}

QString Nuls(qsizetype ALength) {
  return QString(ALength, QChar(0));
}

void ClipText(const QString& AText) {
  auto* mime = new QMimeData();
  mime->setText(AText);
  QGuiApplication::clipboard()->setMimeData(mime);
}

// An item in the editor's own format, as a copy puts it on the clipboard.
void ClipItem(int AKind, const QString& AJson) {
  QString text = QStringLiteral("{\"class\":%1,\"value\":").arg(AKind);
  sketra::json::AppendEscapedString(text, AJson);
  text += QLatin1Char('}');
  auto* mime = new QMimeData();
  mime->setData(GClipboardFormat, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  QGuiApplication::clipboard()->setMimeData(mime);
}

QString NoteJson(const QString& AText) {
  QString json =
      QStringLiteral(R"({"left":10,"top":10,"right":190,"bottom":90,"pencolor":"4294901760","text":)");
  sketra::json::AppendEscapedString(json, AText);
  return json + QLatin1Char('}');
}

class NoteTextBoundTest : public SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    FPanel->SetInited();
    FPanel->OnShowMessage = [this](const QString& AText) { FShown << AText; };
  }

  T2DTextItem* LastNote(TSketraLayer* ASheet) const {
    return ASheet->DrawObjectList().Count() == 0
               ? nullptr
               : dynamic_cast<T2DTextItem*>(ASheet->DrawObjectList().Last());
  }

  QStringList FShown;
};

// Whatever way a text comes into a note through the sheet's paste, the note holds at most the bound,
// and the user is told when anything was left out.
TEST_F(NoteTextBoundTest, PastedTextKeepsToTheBoundAndSaysWhenItCut) {
  const QString bound = WorstText(kMaxNoteTextLength);
  // A pair whose halves the bound would split goes whole.
  QString pairAtTheEdge = QString(kMaxNoteTextLength - 1, QLatin1Char('a')) + QString::fromUtf8("\U0001F600");
  struct TCase {
    const char* Name;
    bool OwnFormat;
    QString Text;
    QString Kept;
  };
  const TCase cases[] = {
      {"plain text at the bound", false, bound, bound},
      {"plain text one over", false, bound + QLatin1Char('z'), bound},
      {"plain text of 1.4 million characters", false, QString(1400000, QLatin1Char('m')),
       QString(kMaxNoteTextLength, QLatin1Char('m'))},
      {"plain text with a pair across the bound", false, pairAtTheEdge,
       pairAtTheEdge.left(kMaxNoteTextLength - 1)},
      {"copied note at the bound", true, bound, bound},
      {"copied note far over", true, Nuls(kMaxNoteTextLength * 3), Nuls(kMaxNoteTextLength)},
  };
  TSketraLayer* sheet = NewSheet();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FShown.clear();
    const int before = sheet->DrawObjectList().Count();
    if (c.OwnFormat)
      ClipItem(DS_ColorText, NoteJson(c.Text));
    else
      ClipText(c.Text);
    sheet->CopyFromClipBoard();
    ASSERT_EQ(sheet->DrawObjectList().Count(), before + 1);
    T2DTextItem* note = LastNote(sheet);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text().size(), c.Kept.size());
    EXPECT_TRUE(note->Text() == c.Kept);
    const bool cut = c.Kept.size() < c.Text.size();
    EXPECT_EQ(FShown, cut ? QStringList{sketra::drawing::NoteTextTooLongMessage()} : QStringList());
  }
  EXPECT_TRUE(sheet->Modified());
}

// What a note holds is what its sheet's archive gives back, character for character: at the bound
// with the characters that take the most room, and after a paste far over it (whose note was lost
// on the next load before: the writer stored more than the reader takes).
TEST_F(NoteTextBoundTest, SavedNotesLoadAgainExactly) {
  struct TCase {
    const char* Name;
    QString Pasted;
    QString Loaded;
  };
  const TCase cases[] = {
      {"NULs at the bound", Nuls(kMaxNoteTextLength), Nuls(kMaxNoteTextLength)},
      {"every hard character at the bound", WorstText(kMaxNoteTextLength), WorstText(kMaxNoteTextLength)},
      {"1.4 million characters pasted", WorstText(1400000),
       WorstText(1400000).left(sketra::drawing::NoteTextFit(WorstText(1400000)))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSketraLayer* sheet = NewSheet(11);
    ClipText(c.Pasted);
    sheet->CopyFromClipBoard();
    ASSERT_EQ(sheet->DrawObjectList().Count(), 1);
    ASSERT_TRUE(sheet->SaveConfig());
    const qint64 stored = QFileInfo(sheet->ArchiveFileName()).size();
    EXPECT_GT(stored, 0);

    sheet->LoadConfig();
    EXPECT_TRUE(sheet->LoadReport().isEmpty()) << sheet->LoadReport().join('\n').toStdString();
    T2DTextItem* note = LastNote(sheet);
    ASSERT_NE(note, nullptr) << "the note is in the archive it was saved to";
    EXPECT_EQ(note->Text().size(), c.Loaded.size());
    EXPECT_TRUE(note->Text() == c.Loaded);
    FPanel->Remove2DLayer(sheet);
  }
}

// The reader's limit for one item's JSON is above the largest note the program can make: every text
// kind at the bound, of the character that takes most room, with the widest values its other members
// take.
TEST_F(NoteTextBoundTest, ANoteAtTheBoundFitsOneItemEntry) {
  TSketraLayer* sheet = NewSheet();
  for (T2DDrawStyte kind : {DS_Text, DS_ColorText, DS_TextRoundRect, DS_TextEllipse}) {
    auto* note = dynamic_cast<T2DTextItem*>(sheet->CreateDrawObject(kind));
    ASSERT_NE(note, nullptr);
    note->SetText(Nuls(kMaxNoteTextLength));
    note->SetLocation(TFloatRect{-1000000.5f, -1000000.5f, 1000000.5f, 1000000.5f});
    note->SetThickness(-2147483647);
    note->SetPenColor(QStringLiteral("4294967295"));
    if (auto* colored = dynamic_cast<T2DColorTextItem*>(note)) {
      colored->SetPenBackColor(QStringLiteral("4294967295"));
      colored->SetFontSize(-2147483647);
    }
    note->SetIsMinMode(true);
    const qint64 bytes = sketra::EncodeSystemText(note->GetJsonString()).size();
    EXPECT_LE(bytes, sketra::drawing::kMaxNoteJsonBytes) << kind;
    EXPECT_LT(bytes, TSheetArchiveLayout::kMaxSmallEntry) << kind;
  }
}

// A note from an archive made elsewhere may hold more: it loads with what a note holds, and the load
// report says what was cut. An item that could not be stored again loads too (the cloud's copy holds
// it) with a report line; a save of the sheet then fails and names it, until it is deleted.
TEST_F(NoteTextBoundTest, LoadedNotesOverTheBoundAreCutAndReported) {
  const QString longText = WorstText(kMaxNoteTextLength + 50000);
  const QString kept = longText.left(sketra::drawing::NoteTextFit(longText));
  // Written raw, '/' takes one byte; the writer escapes it to two.
  const QString slashes = QStringLiteral(R"({"left":10,"top":10,"right":190,"bottom":90,"pencolor":")") +
                          QString(600000, QLatin1Char('/')) + QStringLiteral("\"}");
  TSketraLayer* sheet = NewSheet(11);
  WriteArchive(sheet->ArchiveFileName(), {{"version", QByteArray("\x02\0\0\0", 4)},
                                          {"config.json", "{}"},
                                          {"1_12.json", sketra::EncodeSystemText(NoteJson(longText))},
                                          {"2_12.json", sketra::EncodeSystemText(slashes)},
                                          {"3_12.json", sketra::EncodeSystemText(NoteJson("short"))}});
  sheet->LoadConfig();
  ASSERT_EQ(sheet->DrawObjectList().Count(), 3);
  auto* first = dynamic_cast<T2DTextItem*>(sheet->DrawObjectList()[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Text() == kept);
  EXPECT_EQ(dynamic_cast<T2DTextItem*>(sheet->DrawObjectList()[2])->Text(), QStringLiteral("short"));
  ASSERT_EQ(sheet->LoadReport().size(), 2) << sheet->LoadReport().join('\n').toStdString();
  EXPECT_EQ(sheet->LoadReport()[0],
            QStringLiteral("1_12.json: text of 150000 characters cut to the 100000 a note holds"));
  EXPECT_TRUE(sheet->LoadReport()[1].startsWith(QStringLiteral("2_12.json: item would take 1200")))
      << sheet->LoadReport()[1].toStdString();
  EXPECT_FALSE(sheet->Modified()) << "loading is nobody's change";

  sheet->SetModified(true);
  QString why;
  EXPECT_FALSE(sheet->PrepareSave(ProjectFolder())->WriteArchive(sheet->ArchiveFileName(), nullptr, &why));
  EXPECT_EQ(why, QStringLiteral("第2个标注太大，无法保存"));
  FPanel->SetCurDrawObject(sheet->DrawObjectList()[1]);
  sheet->DeleteSelectObject();
  // What is left saves and loads again as it is.
  ASSERT_TRUE(sheet->SaveConfig());
  sheet->LoadConfig();
  EXPECT_TRUE(sheet->LoadReport().isEmpty()) << sheet->LoadReport().join('\n').toStdString();
  ASSERT_EQ(sheet->DrawObjectList().Count(), 2);
  EXPECT_TRUE(dynamic_cast<T2DTextItem*>(sheet->DrawObjectList()[0])->Text() == kept);
}

// Defence in depth: an item whose JSON the reader would skip is never stored in its place. The save
// fails, says which item, uploads nothing and leaves the sheet modified. (A vector pen stroke is not
// bounded while it is drawn; one of 100,000 points takes some 2 MB.)
TEST_F(NoteTextBoundTest, AnItemTooLargeToReadBackFailsTheSave) {
  TSketraLayer* sheet = NewSheet(11);
  sheet->CreateDrawObject(DS_Rectangle)->SetLocation(TFloatRect{10, 10, 60, 40});
  auto* pen = dynamic_cast<T2DAffineLineItem*>(sheet->CreateDrawObject(DS_AffineLine));
  ASSERT_NE(pen, nullptr);
  for (int i = 0; i < 100000; ++i)
    pen->PointList()->Add(std::make_unique<TLinePoint>(100.123456f + i % 97, 50.654321f + i % 89));
  pen->SetLocation(TFloatRect{90, 40, 200, 150});
  ASSERT_GT(sketra::EncodeSystemText(pen->GetJsonString()).size(), TSheetArchiveLayout::kMaxSmallEntry);
  sheet->SetModified(true);
  // An archive from before stays as it was.
  QFile old(sheet->ArchiveFileName());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the archive of an earlier save");
  old.close();

  QString why;
  EXPECT_FALSE(sheet->PrepareSave(ProjectFolder())->WriteArchive(sheet->ArchiveFileName(), nullptr, &why));
  EXPECT_EQ(why, QStringLiteral("第2个标注太大，无法保存"));
  EXPECT_FALSE(sheet->SaveConfig());
  EXPECT_EQ(FCloud.Uploads, 0);
  EXPECT_TRUE(sheet->Modified());
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("the archive of an earlier save"));
  old.close();

  // Without it the sheet saves.
  FPanel->SetCurDrawObject(pen);
  sheet->DeleteSelectObject();
  EXPECT_TRUE(sheet->SaveConfig());
  EXPECT_EQ(FCloud.Uploads, 1);
}

}  // namespace
