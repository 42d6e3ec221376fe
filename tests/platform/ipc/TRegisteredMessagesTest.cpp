#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include "platform/ipc/TRegisteredMessages.h"
#include "tests/platform/ipc/IpcTestSupport.h"

TEST(TRegisteredMessages, HostNamesGetStableDistinctIdsAboveTheFixedNumbers) {
  // Pinned: a host built from another revision must agree with the editor on every id.
  const QHash<QString, quint32> expected = {
      {QStringLiteral("TOstrel#AppCloseMessage"), 1376124116u},
      {QStringLiteral("TOstrel#AppActiveMessage"), 1468412285u},
      {QStringLiteral("TOstrel#AppLoginMessage"), 2019290296u},
      {QStringLiteral("TOstrel#DeleteProjectMessage"), 1308813600u},
      {QStringLiteral("TOstrel#AddProjectPaperMessage"), 1835806809u},
      {QStringLiteral("TOstrel#UpdateProjectPaperMessage"), 2082986759u},
  };
  TRegisteredMessages registry;
  QSet<quint32> seen;
  for (const QString& name : HostMessageNames()) {
    const quint32 id = registry.Register(name);
    EXPECT_EQ(id, expected.value(name)) << name.toStdString();
    EXPECT_EQ(registry.Register(name), id) << "registering again gives the same id";
    EXPECT_EQ(TRegisteredMessages::IdOf(name), id);
    EXPECT_TRUE(TRegisteredMessages::IsRegisteredRange(id));
    EXPECT_FALSE(TRegisteredMessages::IsRegisteredRange(5069));
    EXPECT_EQ(registry.NameOf(id), name);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), HostMessageNames().size());
  EXPECT_FALSE(registry.NameOf(5069).has_value());
  EXPECT_FALSE(registry.NameOf(5070).has_value());
}

TEST(TRegisteredMessages, NamesAreExactAndEmptyIsRefused) {
  TRegisteredMessages registry;
  EXPECT_EQ(registry.Register(QString()), 0u);
  const quint32 id = registry.Register(QStringLiteral("TOstrel#AppCloseMessage"));
  EXPECT_NE(registry.Register(QStringLiteral("tostrel#appclosemessage")), id);
  EXPECT_NE(registry.Register(QStringLiteral("TOstrel#AppCloseMessage ")), id);
  // Not ASCII: the id comes from the UTF-8 bytes, the same in every locale.
  EXPECT_EQ(registry.Register(QStringLiteral("TOstrel#到云组")),
            TRegisteredMessages::IdOf(QStringLiteral("TOstrel#到云组")));
}

TEST(TRegisteredMessages, ASecondNameOnTheSameIdIsRefusedAndTheFirstKeepsIt) {
  // Find two names that fold to the same id; the birthday bound makes this quick.
  QHash<quint32, QString> byId;
  QString first, second;
  for (int i = 0; second.isEmpty(); ++i) {
    const QString name = QStringLiteral("TOstrel#Probe%1").arg(i);
    const quint32 id = TRegisteredMessages::IdOf(name);
    if (byId.contains(id)) {
      first = byId.value(id);
      second = name;
    }
    byId.insert(id, name);
  }
  TLogCapture log;
  TRegisteredMessages registry;
  const quint32 id = registry.Register(first);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(registry.Register(second), 0u);
  EXPECT_EQ(log.Count(QStringLiteral("collides")), 1);
  EXPECT_EQ(registry.NameOf(id), first);
  EXPECT_EQ(registry.Register(first), id);
}
