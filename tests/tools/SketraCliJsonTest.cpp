#include <gtest/gtest.h>
#include <iconv.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include "CliRun.h"

// Readable failure messages: gtest finds this through the argument's namespace.
static void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace {

// Qt may add a locale warning of its own, so the tool's line is looked for among the others.
bool HasLineStartingWith(const QString& text, const QString& start) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    if (line.startsWith(start)) return true;
  }
  return false;
}

QByteArray EncodeFromUtf8(const QByteArray& utf8, const char* toCode) {
  iconv_t cd = iconv_open(toCode, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  QByteArray out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.constData());
  size_t inLeft = static_cast<size_t>(utf8.size());
  char* dst = out.data();
  size_t outLeft = static_cast<size_t>(out.size());
  const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || inLeft != 0) return {};
  out.truncate(dst - out.data());
  return out;
}

const QString kEmptyItem = QStringLiteral(
    R"({"color":"","colorstatus":0,"creatorname":"","creatorostrelid":0,"downurl":"","paperid":0,)"
    R"("papername":"","updatetime":0,"uploadtime":0})");
const QString kChineseItemIn = QStringLiteral(
    R"({"papername":"三年级数学（上）","creatorname":"欧阳娜娜","downurl":"https://files.sketra.example/a/1.skt"})");
const QString kChineseItemOut = QStringLiteral(
    R"({"color":"","colorstatus":0,"creatorname":"欧阳娜娜","creatorostrelid":0,)"
    R"("downurl":"https:\/\/files.sketra.example\/a\/1.skt","paperid":0,"papername":"三年级数学（上）",)"
    R"("updatetime":0,"uploadtime":0})");

enum class TStdin { None, Utf8, Utf8WithBom, Gb18030 };

struct TCliCase {
  const char* name;
  QString className;
  QString text;  // the TEXT argument, or with a TStdin other than None what goes to standard input
  TStdin input;
  int exitCode;
  QString expected;  // exit 0: the exact standard output; otherwise the start of a standard error line
};

void PrintTo(const TCliCase& c, std::ostream* os) {
  *os << c.name;
}

const TCliCase kCases[] = {
    {"PenStyteDefaults", QStringLiteral("TSketraPenStyte"), QStringLiteral("{}"), TStdin::None, 0,
     QStringLiteral(R"({"fontsize":15,"penbackcolor":0,"pencolor":0,"penthickness":0})")},
    {"PenStyteFontSizeZeroKeepsDefault", QStringLiteral("TSketraPenStyte"),
     QStringLiteral(R"({"pencolor":3,"fontsize":0,"penthickness":2})"), TStdin::None, 0,
     QStringLiteral(R"({"fontsize":15,"penbackcolor":0,"pencolor":3,"penthickness":2})")},
    {"ItemEnumOutOfRange", QStringLiteral("TSketraConfigItem"), QStringLiteral(R"({"colorstatus":7})"),
     TStdin::None, 0, kEmptyItem},
    {"ListSkipsNonObjects", QStringLiteral("TSketraConfigList"),
     QStringLiteral(R"({"collearray":[7,{"paperid":5},"x"]})"), TStdin::None, 0,
     QStringLiteral(R"({"collearray":[{"color":"","colorstatus":0,"creatorname":"","creatorostrelid":0,)"
                    R"("downurl":"","paperid":5,"papername":"","updatetime":0,"uploadtime":0}]})")},
    {"BlankAfterOnly", QStringLiteral("TSketraPenStyte"), QStringLiteral("{\"fontsize\":9} \n"), TStdin::None,
     0, QStringLiteral(R"({"fontsize":9,"penbackcolor":0,"pencolor":0,"penthickness":0})")},
    {"BlankBeforeOnly", QStringLiteral("TSketraPenStyte"), QStringLiteral("\t {\"fontsize\":9}"),
     TStdin::None, 0, QStringLiteral(R"({"fontsize":9,"penbackcolor":0,"pencolor":0,"penthickness":0})")},
    {"ChineseArgument", QStringLiteral("TSketraConfigItem"), kChineseItemIn, TStdin::None, 0,
     kChineseItemOut},
    {"StdinUtf8", QStringLiteral("TSketraConfigItem"), kChineseItemIn, TStdin::Utf8, 0, kChineseItemOut},
    {"StdinUtf8WithBom", QStringLiteral("TSketraConfigItem"), kChineseItemIn, TStdin::Utf8WithBom, 0,
     kChineseItemOut},
    {"StdinGb18030", QStringLiteral("TSketraConfigItem"), kChineseItemIn, TStdin::Gb18030, 0,
     kChineseItemOut},
    {"StdinList", QStringLiteral("TSketraConfigList"),
     QStringLiteral("{\"collearray\":[{\"paperid\":1},{\"paperid\":2}]}\n"), TStdin::Utf8, 0,
     QStringLiteral(R"({"collearray":[{"color":"","colorstatus":0,"creatorname":"","creatorostrelid":0,)"
                    R"("downurl":"","paperid":1,"papername":"","updatetime":0,"uploadtime":0},)"
                    R"({"color":"","colorstatus":0,"creatorname":"","creatorostrelid":0,)"
                    R"("downurl":"","paperid":2,"papername":"","updatetime":0,"uploadtime":0}]})")},

    {"UnknownClass", QStringLiteral("TNoSuchSheet"), QStringLiteral("{}"), TStdin::None, 1,
     QStringLiteral("refused: ")},
    {"ListElementClassIsNotACommandClass", QStringLiteral("TXdColleObjectList<TSketraConfigItem>"),
     QStringLiteral("{}"), TStdin::None, 1, QStringLiteral("refused: ")},
    {"EmptyText", QStringLiteral("TSketraPenStyte"), QString(), TStdin::None, 1, QStringLiteral("refused: ")},
    {"BlankText", QStringLiteral("TSketraPenStyte"), QStringLiteral(" \t\n "), TStdin::None, 1,
     QStringLiteral("refused: ")},
    {"EmptyClass", QString(), QStringLiteral("{}"), TStdin::None, 1, QStringLiteral("refused: ")},
    {"BlankClass", QStringLiteral("  "), QStringLiteral("{}"), TStdin::None, 1, QStringLiteral("refused: ")},
    {"BlankOnBothSides", QStringLiteral("TSketraPenStyte"), QStringLiteral(" {} "), TStdin::None, 1,
     QStringLiteral("refused: ")},
    {"NotBraced", QStringLiteral("TSketraPenStyte"), QStringLiteral("hello"), TStdin::None, 1,
     QStringLiteral("refused: ")},
    {"BracedButNotJson", QStringLiteral("TSketraPenStyte"), QStringLiteral("{pencolor:1}"), TStdin::None, 1,
     QStringLiteral("refused: ")},
    {"UnterminatedObject", QStringLiteral("TSketraPenStyte"), QStringLiteral(R"({"pencolor":1)"),
     TStdin::None, 1, QStringLiteral("refused: ")},
    {"EmptyStdin", QStringLiteral("TSketraPenStyte"), QString(), TStdin::Utf8, 1,
     QStringLiteral("refused: ")},

    {"Int32Overflow", QStringLiteral("TSketraConfigItem"), QStringLiteral(R"({"paperid":4294967296})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    // A number that does not fit its field is refused alike whatever its size, quoted or not.
    {"SingleBeyondItsRange", QStringLiteral("T2DPictureItem"), QStringLiteral(R"({"width":1e39})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    {"SingleAtTheDoubleMaximum", QStringLiteral("T2DPictureItem"), QStringLiteral(R"({"width":1e308})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    {"SingleBeyondTheDoubleRange", QStringLiteral("T2DPictureItem"), QStringLiteral(R"({"width":1e309})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    {"SingleBelowTheDoubleRange", QStringLiteral("T2DPictureItem"), QStringLiteral(R"({"height":-1e309})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    {"SingleQuotedBeyondTheDoubleRange", QStringLiteral("T2DPictureItem"),
     QStringLiteral(R"({"width":"1e309"})"), TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    {"SingleQuotedInfinity", QStringLiteral("T2DPictureItem"), QStringLiteral(R"({"width":"-inf"})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    {"SingleQuotedNaN", QStringLiteral("T2DPictureItem"), QStringLiteral(R"({"height":"NaN"})"), TStdin::None,
     2, QStringLiteral("JsonToObject Error")},
    {"BareNaNIsNoJson", QStringLiteral("T2DPictureItem"), QStringLiteral(R"({"width":NaN})"), TStdin::None, 1,
     QStringLiteral("refused: ")},
    {"BareInfinityIsNoJson", QStringLiteral("T2DPictureItem"), QStringLiteral(R"({"width":Infinity})"),
     TStdin::None, 1, QStringLiteral("refused: ")},
    {"Int32BeyondTheDoubleRange", QStringLiteral("TSketraConfigItem"), QStringLiteral(R"({"paperid":1e309})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    {"Int32Beyond64Bits", QStringLiteral("TSketraConfigItem"),
     QStringLiteral(R"({"paperid":-99999999999999999999})"), TStdin::None, 2,
     QStringLiteral("JsonToObject Error")},
    {"Int32QuotedBeyond64Bits", QStringLiteral("TSketraConfigItem"),
     QStringLiteral(R"({"paperid":"99999999999999999999"})"), TStdin::None, 2,
     QStringLiteral("JsonToObject Error")},
    {"ArrayForNumber", QStringLiteral("TSketraPenStyte"), QStringLiteral(R"({"fontsize":[15]})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    {"ObjectForEnumeration", QStringLiteral("TSketraPenStyte"), QStringLiteral(R"({"pencolor":{}})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    // An unsigned field takes neither a value past its top nor a negative one.
    {"UnsignedPastItsTop", QStringLiteral("T2DStraightItem"), QStringLiteral(R"({"startpoint":4294967296})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    {"UnsignedNegative", QStringLiteral("T2DStraightItem"), QStringLiteral(R"({"endpoint":-1})"),
     TStdin::None, 2, QStringLiteral("JsonToObject Error")},
    // The last-error record is only ever filled by copying a response; the reader does not know it.
    {"LastErrorRecordIsNoReaderClass", QStringLiteral("TRspCommonError"), QStringLiteral(R"({"errorid":3})"),
     TStdin::None, 1, QStringLiteral("refused: ")},
    {"BadValueInsideListItem", QStringLiteral("TSketraConfigList"),
     QStringLiteral(R"({"collearray":[{"paperid":1},{"uploadtime":-2147483649}]})"), TStdin::Utf8, 2,
     QStringLiteral("JsonToObject Error")},
};

class SketraCliJsonTest : public ::testing::TestWithParam<TCliCase> {};

TEST_P(SketraCliJsonTest, PrintsOrRefuses) {
  const TCliCase& c = GetParam();
  const QByteArray utf8 = c.text.toUtf8();
  std::optional<QByteArray> input;
  switch (c.input) {
    case TStdin::None:
      break;
    case TStdin::Utf8:
      input = utf8;
      break;
    case TStdin::Utf8WithBom:
      input = QByteArray("\xEF\xBB\xBF") + utf8;
      break;
    case TStdin::Gb18030:
      input = EncodeFromUtf8(utf8, "GB18030");
      // Only bytes that differ from UTF-8 show the tool decoded them.
      ASSERT_FALSE(input->isEmpty());
      ASSERT_NE(*input, utf8);
      break;
  }
  const QString textArg = c.input == TStdin::None ? c.text : QStringLiteral("-");
  const TRun r = RunCli({QStringLiteral("json"), c.className, textArg}, input);
  ASSERT_TRUE(r.finished) << r.err.toStdString();
  EXPECT_EQ(r.exitCode, c.exitCode) << "stdout: " << r.out.toStdString()
                                    << "\nstderr: " << r.err.toStdString();
  if (c.exitCode == 0) {
    EXPECT_EQ(r.out, c.expected + QLatin1Char('\n'));
  } else {
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(HasLineStartingWith(r.err, c.expected)) << r.err.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SketraCliJsonTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCliCase>& info) { return info.param.name; });

QStringList RegisteredClasses() {
  const TRun r = RunCli({QStringLiteral("classes")});
  if (!r.finished || r.exitCode != 0) return {};
  QStringList names = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (QString& n : names) n = n.trimmed();
  return names;
}

TEST(SketraCliClassesTest, ListsTheRecordClasses) {
  const QStringList names = RegisteredClasses();
  for (const char* expected : {"TSketraConfigItem", "TSketraConfigList", "TSketraPenStyte"}) {
    EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
  }
  EXPECT_FALSE(names.contains(QStringLiteral("TRspCommonError")));
}

// What the tool prints for a class reads back to the very same text.
TEST(SketraCliClassesTest, EveryRegisteredClassPrintsAFixedPoint) {
  const QStringList names = RegisteredClasses();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const TRun first = RunCli({QStringLiteral("json"), name, QStringLiteral("{}")});
    ASSERT_TRUE(first.finished);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_TRUE(first.out.endsWith(QLatin1Char('\n')));
    const QString printed = first.out.chopped(1);
    EXPECT_TRUE(printed.startsWith(QLatin1Char('{')) && printed.endsWith(QLatin1Char('}')))
        << printed.toStdString();

    const TRun again = RunCli({QStringLiteral("json"), name, printed});
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, first.out);

    const TRun piped = RunCli({QStringLiteral("json"), name, QStringLiteral("-")}, printed.toUtf8());
    ASSERT_TRUE(piped.finished);
    EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_EQ(piped.out, first.out);
  }
}

TEST(SketraCliClassesTest, WrongArgumentCountShowsUsage) {
  const TRun r = RunCli({QStringLiteral("json"), QStringLiteral("TSketraPenStyte")});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 64);
  EXPECT_TRUE(HasLineStartingWith(r.err, QStringLiteral("usage: "))) << r.err.toStdString();
}

}  // namespace
