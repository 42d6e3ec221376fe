#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "cloud/CloudClasses.h"
#include "cloud/FileDigest.h"
#include "cloud/TReqCreateNewSketra.h"
#include "cloud/TReqDeleteSketraLayer.h"
#include "cloud/TReqUpdateSketraProperty.h"
#include "cloud/TReqUploadPaperConfigfinished.h"
#include "cloud/TRspCommonError.h"
#include "cloud/TRspCreateNewSketra.h"
#include "cloud/TRspDownPaperProject.h"
#include "cloud/TRspGetSketra.h"
#include "persistence/MappedProperty.h"
#include "persistence/ObjectMapper.h"
#include "persistence/TClassRegistry.h"
#include "platform/http/HttpEncoding.h"

namespace {

// A request with every plain kind and one kind that packing skips.
class TReqPackProbe : public THttpReqProtocolBase {
  SKETRA_MAPPED_CLASS(TReqPackProbe)
  SKETRA_PROPERTY(qint64, Big)
  SKETRA_PROPERTY(double, Ratio)
  SKETRA_PROPERTY(T2DPenColor, Pen)
  SKETRA_PROPERTY(QStringList, Skipped)
};

const TClassInfo& TReqPackProbe::StaticClassInfo() {
  using C = TReqPackProbe;
  static const TClassInfo info = TClassInfo::Define<C, THttpReqProtocolBase>({
      MapProperty("Big", &C::Big, &C::SetBig),
      MapProperty("Ratio", &C::Ratio, &C::SetRatio),
      MapProperty("Pen", &C::Pen, &C::SetPen),
      MapProperty("Skipped", &C::Skipped, &C::SetSkipped),
  });
  return info;
}

TEST(Packing, SignAloneIsOneEntry) {
  THttpReqProtocolBase req;
  req.SetSign(QStringLiteral("abc"));
  EXPECT_EQ(req.GetPackageString(), QStringLiteral("sign=abc"));
  EXPECT_EQ(req.PackageString(), req.GetPackageString());
}

TEST(Packing, DeleteRequestPacksSignFirstThenFieldsInTableOrder) {
  TReqDeleteSketraLayer req;
  req.SetSign(QStringLiteral("t0k"));
  req.SetOstrelID(7);
  req.SetTwodID(-12);
  EXPECT_EQ(req.GetPackageString(), QStringLiteral("sign=t0k&ostrelid=7&twodid=-12"));
}

TEST(Packing, GetEncodesStringsAndWritesOrdinals) {
  TReqUploadPaperConfigfinished done;
  done.SetSign(QStringLiteral("s"));
  done.SetOstrelID(1);
  done.SetTwodID(2);
  done.SetIsNew(true);
  EXPECT_EQ(done.GetPackageString(), QStringLiteral("sign=s&ostrelid=1&twodid=2&isnew=1"));

  TReqCreateNewSketra create;
  create.SetSign(QStringLiteral("a+b/c=d&e f"));
  create.SetOstrelID(3);
  create.SetProjectID(4);
  create.SetColor(QStringLiteral("4294901760"));
  create.SetPaperName(QStringLiteral("结构 批注"));
  EXPECT_EQ(create.GetPackageString(),
            QStringLiteral("sign=a%2Bb%2Fc%3Dd%26e%20f&ostrelid=3&projectid=4&color=4294901760&papername=%E7%"
                           "BB%93%E6%9E%84%20%E6%89%B9%E6%B3%A8"));
}

TEST(Packing, OtherKindsFollowTheRules) {
  TReqPackProbe probe;
  probe.SetSign(QStringLiteral("x"));
  probe.SetBig(-5000000000LL);
  probe.SetRatio(2.5);
  probe.SetPen(PC_Blue);
  probe.SetSkipped({QStringLiteral("no")});
  EXPECT_EQ(probe.GetPackageString(), QStringLiteral("sign=x&big=-5000000000&ratio=2.50&pen=4"));
  probe.SetIsURLEncode(false);
  probe.SetSign(QStringLiteral("a b"));
  EXPECT_EQ(probe.GetPackageString(), QStringLiteral("sign=a b&big=-5000000000&ratio=2.50&pen=4"));
}

TEST(Packing, PostFormIsLinesEndingInCrLfWithValuesAsTheyAre) {
  TReqUpdateSketraProperty req;
  EXPECT_EQ(req.HttpType(), HM_Post);
  EXPECT_FALSE(req.IsURLEncode());
  req.SetSign(QStringLiteral("t"));
  req.SetOstrelID(1);
  req.SetTwodID(9);
  req.SetPaperName(QStringLiteral("水电 & 暖通"));
  req.SetColor(QStringLiteral("4278190335"));
  EXPECT_EQ(
      req.GetPackageString(),
      QStringLiteral("sign=t\r\nostrelid=1\r\ntwodid=9\r\npapername=水电 & 暖通\r\ncolor=4278190335\r\n"));

  THttpReqProtocolBase two;
  two.SetHttpType(HM_Post);
  two.SetSign(QStringLiteral("a"));
  EXPECT_EQ(two.GetPackageString(), QStringLiteral("sign=a\r\n"));
}

TEST(Packing, NewRequestsGetAndEncode) {
  TReqCreateNewSketra req;
  EXPECT_EQ(req.HttpType(), HM_Get);
  EXPECT_TRUE(req.IsURLEncode());
}

TEST(Encoding, RoundTripsAndKeepsUnreserved) {
  struct Case {
    QString In, Out;
  };
  const Case cases[] = {
      {QStringLiteral("AZaz09-._~"), QStringLiteral("AZaz09-._~")},
      {QStringLiteral(" !#$&'()*+,/:;=?@[]%"),
       QStringLiteral("%20%21%23%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D%25")},
      {QStringLiteral("硫酸纸"), QStringLiteral("%E7%A1%AB%E9%85%B8%E7%BA%B8")},
      {QString::fromUtf16(u"\U0001F600"), QStringLiteral("%F0%9F%98%80")},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XGHTTPEncode(c.In), c.Out) << c.In.toStdString();
    EXPECT_EQ(XGHTTPDecode(c.Out), c.In) << c.Out.toStdString();
  }
  EXPECT_EQ(XGHTTPDecode(QStringLiteral("100%+%zz%4")), QStringLiteral("100%+%zz%4"));
  EXPECT_EQ(XGHTTPDecode(QStringLiteral("%e7%a1%ab")), QStringLiteral("硫"));
}

TEST(Responses, ErrorIdRules) {
  RegisterCloudClasses();
  TRspCreateNewSketra rsp;
  EXPECT_EQ(rsp.ErrorID(), -1);
  EXPECT_TRUE(rsp.AssignFromJson(QStringLiteral("{}")));
  EXPECT_EQ(rsp.ErrorID(), 0);  // a body without "errorid" reads as success

  TRspCreateNewSketra refused;
  EXPECT_FALSE(refused.AssignFromJson(QString()));
  EXPECT_EQ(refused.ErrorID(), -1);
  EXPECT_TRUE(refused.ErrMsg().isEmpty());
  EXPECT_FALSE(refused.AssignFromJson(QStringLiteral("<html>")));
  EXPECT_EQ(refused.ErrorID(), -1);
}

TEST(Responses, ObjectFieldsReadFromObjectOrString) {
  RegisterCloudClasses();
  TRspCreateNewSketra a;
  ASSERT_TRUE(
      a.AssignFromJson(QStringLiteral(R"({"errorid":0,"configfile":{"paperid":5,"papername":"甲"}})")));
  ASSERT_NE(a.ConfigFile(), nullptr);
  EXPECT_EQ(a.ConfigFile()->PaperID(), 5);
  EXPECT_EQ(a.ConfigFile()->PaperName(), QStringLiteral("甲"));

  TRspDownPaperProject p;
  ASSERT_TRUE(p.AssignFromJson(QStringLiteral(
      R"({"errorid":0,"md5":"AB","paperlist":"{\"collearray\":[{\"paperid\":1},{\"paperid\":2}]}"})")));
  ASSERT_NE(p.PaperList(), nullptr);
  ASSERT_EQ(p.PaperList()->Count(), 2);
  EXPECT_EQ(p.PaperList()->GetItem(1)->PaperID(), 2);
  EXPECT_EQ(p.md5(), QStringLiteral("AB"));
}

TEST(Responses, EveryWireRecordIsRegistered) {
  RegisterCloudClasses();
  for (const char* name :
       {"TReqDownPaperProject", "TReqGetSketra", "TReqCreateNewSketra", "TReqDeleteSketraLayer",
        "TReqUploadPaperConfig", "TReqUploadPaperConfigfinished", "TReqUpdateSketraProperty",
        "TRspDownPaperProject", "TRspGetSketra", "TRspCreateNewSketra", "TRspDeleteSketraLayer",
        "TRspUploadPaperConfig", "TRspUploadPaperConfigfinished", "TRspUpdateSketraProperty",
        "TSketraConfigList"}) {
    EXPECT_NE(TClassRegistry::Instance().FindClass(QString::fromLatin1(name)), nullptr) << name;
  }
}

// The last-error record is filled only by copying a response: the reader refuses it by name, and a
// copy into it takes the response's fields.
TEST(CommonError, IsNoReaderClassAndIsFilledByCopy) {
  RegisterCloudClasses();
  EXPECT_EQ(TClassRegistry::Instance().FindClass(QStringLiteral("TRspCommonError")), nullptr);
  std::unique_ptr<TBaseObject> made;
  EXPECT_FALSE(JsonToObject(QStringLiteral("TRspCommonError"), QStringLiteral(R"({"errorid":3})"), made));
  EXPECT_EQ(made, nullptr);
  TRspCommonError error;
  EXPECT_FALSE(error.AssignFromJson(QStringLiteral(R"({"errorid":3})")));
  EXPECT_EQ(error.ErrorID(), -1);
  TRspGetSketra response;
  ASSERT_TRUE(response.AssignFromJson(QStringLiteral(R"({"errorid":1001,"errmsg":"无权"})")));
  ASSERT_TRUE(error.CopyFrom(&response));
  EXPECT_EQ(error.ErrorID(), 1001);
  EXPECT_EQ(error.ErrMsg(), QStringLiteral("无权"));
  // Nor is it a source the copy takes.
  TRspCommonError other;
  EXPECT_FALSE(other.CopyFrom(&error));
}

TEST(CommonError, CreateErrorAndDisplayText) {
  EXPECT_EQ(TRspCommonError::CreateError(404), QStringLiteral(R"({"errmsg":"","errorid":404})"));
  EXPECT_EQ(TRspCommonError::CreateError(3, QStringLiteral("坏")),
            QStringLiteral(R"({"errmsg":"坏","errorid":3})"));
  TRspCommonError e;
  e.SetErrMsg(QStringLiteral("x"));
  e.SetErrorID(3);
  EXPECT_EQ(e.GetShowErrorMsg(), QStringLiteral("错误：x(3)"));
  // The service's text is shown as it came, whatever it holds.
  for (const QString& text :
       {QStringLiteral("%1"), QStringLiteral("%2 失败"), QStringLiteral("100%"), QStringLiteral("%1%2%3")}) {
    e.SetErrMsg(text);
    EXPECT_EQ(e.GetShowErrorMsg(), QStringLiteral("错误：") + text + QStringLiteral("(3)"))
        << text.toStdString();
  }
}

TEST(FileDigest, WholeFileAsLowerCaseHex) {
  QTemporaryDir dir;
  const QString empty = dir.filePath(QStringLiteral("empty"));
  const QString big = dir.filePath(QStringLiteral("big"));
  QFile(empty).open(QIODevice::WriteOnly);
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // More than one 8192-byte piece, and not a multiple of it.
    f.write(QByteArray(20000, 'a'));
  }
  EXPECT_EQ(GetFileMD5(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_EQ(
      GetFileMD5(big),
      QString::fromLatin1(QCryptographicHash::hash(QByteArray(20000, 'a'), QCryptographicHash::Md5).toHex()));
  EXPECT_FALSE(TryFileMD5(dir.filePath(QStringLiteral("missing"))).has_value());
}

}  // namespace
