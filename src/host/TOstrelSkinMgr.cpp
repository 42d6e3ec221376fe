#include "host/TOstrelSkinMgr.h"

namespace {

QString WithTrailingSlash(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

}  // namespace

TOstrelSkinMgr::TOstrelSkinMgr(const QString& rootPath)
    : skinRoot_(WithTrailingSlash(rootPath) + QStringLiteral("Skins/Default/")),
      editorImgPath_(skinRoot_ + QStringLiteral("2DEditor/")),
      cursorPath_(editorImgPath_ + QStringLiteral("Cursor/")),
      formIconFile_(IconPath() + QStringLiteral("FormIcon.png")) {}

TOstrelSkinMgr& TOstrelSkinMgr::Instance() {
  static TOstrelSkinMgr instance;
  return instance;
}

QString TOstrelSkinMgr::CommonPath() const {
  return skinRoot_ + QStringLiteral("Common/");
}

QString TOstrelSkinMgr::FormWhitePath() const {
  return CommonPath() + QStringLiteral("Forms_White/");
}

QString TOstrelSkinMgr::IMPath() const {
  return skinRoot_ + QStringLiteral("IM/");
}

QString TOstrelSkinMgr::IconPath() const {
  return IMPath() + QStringLiteral("Icons/");
}

QString TOstrelSkinMgr::DialogIconFile(TDialogIconType type) const {
  switch (type) {
    case dit_Hint:
      return IconPath() + QStringLiteral("Hint.png");
    case dit_Warning:
      return IconPath() + QStringLiteral("Warning.png");
    case dit_Error:
      return IconPath() + QStringLiteral("Error.png");
    case dit_Ask:
      return IconPath() + QStringLiteral("Ask.png");
  }
  // A value cast in from outside the enum: the neutral icon is the least misleading choice.
  return IconPath() + QStringLiteral("Hint.png");
}
