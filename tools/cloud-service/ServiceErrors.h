#pragma once

#include <QString>
#include <QtGlobal>

// The reference service's error numbers and texts (ErrorID / ErrMsg).
namespace service_error {

constexpr qint32 kBadToken = 1001;
constexpr qint32 kBadParameter = 1002;
constexpr qint32 kNoProject = 1003;
constexpr qint32 kNoSheet = 1004;
constexpr qint32 kNotAllowed = 1005;
constexpr qint32 kNotUploaded = 1006;
constexpr qint32 kBadLogin = 1007;

inline QString Text(qint32 AErrorID) {
  switch (AErrorID) {
    case kBadToken:
      return QStringLiteral("登录已失效，请重新登录");
    case kBadParameter:
      return QStringLiteral("参数错误");
    case kNoProject:
      return QStringLiteral("项目不存在或无权访问");
    case kNoSheet:
      return QStringLiteral("硫酸纸不存在");
    case kNotAllowed:
      return QStringLiteral("只有创建者可以修改此硫酸纸");
    case kNotUploaded:
      return QStringLiteral("文件尚未上传");
    case kBadLogin:
      return QStringLiteral("用户名或密码错误");
    default:
      return QStringLiteral("服务器错误");
  }
}

}  // namespace service_error
