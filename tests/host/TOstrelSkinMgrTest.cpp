#include "host/TOstrelSkinMgr.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

namespace {

struct SkinCase {
  const char* name;
  std::function<QString(const TOstrelSkinMgr&)> request;
  const char* expected;
};

void PrintTo(const SkinCase& c, std::ostream* os) {
  *os << c.name;
}

class SkinPathTest : public ::testing::TestWithParam<SkinCase> {};

TEST_P(SkinPathTest, LayoutBelowSkinRoot) {
  const SkinCase& c = GetParam();
  EXPECT_EQ(c.request(TOstrelSkinMgr(QStringLiteral("/opt/sketra/"))), QString::fromUtf8(c.expected));
  // A root given without its trailing "/" must not glue the folder names together.
  EXPECT_EQ(c.request(TOstrelSkinMgr(QStringLiteral("/opt/sketra"))), QString::fromUtf8(c.expected));
}

using M = TOstrelSkinMgr;
INSTANTIATE_TEST_SUITE_P(
    Table, SkinPathTest,
    ::testing::Values(
        SkinCase{"Common", [](const M& m) { return m.CommonPath(); }, "/opt/sketra/Skins/Default/Common/"},
        SkinCase{"FormWhite", [](const M& m) { return m.FormWhitePath(); },
                 "/opt/sketra/Skins/Default/Common/Forms_White/"},
        SkinCase{"IM", [](const M& m) { return m.IMPath(); }, "/opt/sketra/Skins/Default/IM/"},
        SkinCase{"Icon", [](const M& m) { return m.IconPath(); }, "/opt/sketra/Skins/Default/IM/Icons/"},
        SkinCase{"FormIcon", [](const M& m) { return m.FormIconFile(); },
                 "/opt/sketra/Skins/Default/IM/Icons/FormIcon.png"},
        SkinCase{"HintIcon", [](const M& m) { return m.DialogIconFile(dit_Hint); },
                 "/opt/sketra/Skins/Default/IM/Icons/Hint.png"},
        SkinCase{"WarningIcon", [](const M& m) { return m.DialogIconFile(dit_Warning); },
                 "/opt/sketra/Skins/Default/IM/Icons/Warning.png"},
        SkinCase{"ErrorIcon", [](const M& m) { return m.DialogIconFile(dit_Error); },
                 "/opt/sketra/Skins/Default/IM/Icons/Error.png"},
        SkinCase{"AskIcon", [](const M& m) { return m.DialogIconFile(dit_Ask); },
                 "/opt/sketra/Skins/Default/IM/Icons/Ask.png"},
        SkinCase{"EditorImg", [](const M& m) { return m.EditorImgPath(); },
                 "/opt/sketra/Skins/Default/2DEditor/"},
        SkinCase{"Cursor", [](const M& m) { return m.CursorPath(); },
                 "/opt/sketra/Skins/Default/2DEditor/Cursor/"}),
    [](const ::testing::TestParamInfo<SkinCase>& info) { return std::string(info.param.name); });

TEST(TOstrelSkinMgrTest, NeverTouchesTheFileSystem) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const TOstrelSkinMgr skin(temp.path() + QLatin1Char('/'));
  for (const QString& folder : {skin.CommonPath(), skin.FormWhitePath(), skin.IMPath(), skin.IconPath(),
                                skin.EditorImgPath(), skin.CursorPath()}) {
    EXPECT_TRUE(folder.startsWith(temp.path() + QStringLiteral("/Skins/Default/"))) << folder.toStdString();
  }
  // Missing files are still named: whether to fall back is the caller's decision.
  EXPECT_FALSE(QFileInfo::exists(skin.FormIconFile()));
  EXPECT_FALSE(QFileInfo::exists(skin.DialogIconFile(dit_Error)));
  EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST(TOstrelSkinMgrTest, InstanceIsRootedBesideTheProgram) {
  TOstrelSkinMgr& instance = TOstrelSkinMgr::Instance();
  EXPECT_EQ(&instance, &TOstrelSkinMgr::Instance());
  EXPECT_EQ(instance.CommonPath(), RootPath() + QStringLiteral("Skins/Default/Common/"));
  EXPECT_EQ(instance.CursorPath(), RootPath() + QStringLiteral("Skins/Default/2DEditor/Cursor/"));
}

}  // namespace
