#include "sheets/SheetItemSkin.h"

#include <QString>

#include "drawing/T2DAudioItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DTextItem.h"
#include "host/TOstrelSkinMgr.h"

namespace sketra::sheets {

void DressPictureItem(T2DPictureItem& AItem) {
  const QString skin = TOstrelSkinMgr::Instance().EditorImgPath();
  AItem.MinPicFile = skin + QStringLiteral("Pic-Icon.png");
  AItem.MinBtnFile = skin + QStringLiteral("Pic-Icon.png");
  AItem.SetDefSizePicFile(skin + QStringLiteral("DefSize-Icon.png"));
}

void DressTextItem(T2DTextItem& AItem) {
  const QString skin = TOstrelSkinMgr::Instance().EditorImgPath();
  AItem.MinPicFile = skin + QStringLiteral("Font-Icon.png");
  AItem.MinBtnFile = skin + QStringLiteral("Font-Icon.png");
}

void DressVoiceItemPictures(T2DAudioItem& AItem) {
  const QString skin = TOstrelSkinMgr::Instance().EditorImgPath();
  AItem.MinPicFile = skin + QStringLiteral("VoicePlay-Icon.png");
  AItem.MinBtnFile = skin + QStringLiteral("VoicePlay-Icon.png");
  AItem.SetPlayFile(skin + QStringLiteral("Play.png"));
  AItem.SetStopFile(skin + QStringLiteral("Stop.png"));
  AItem.SetRecFile(skin + QStringLiteral("Rec.png"));
  AItem.SetDeleteFile(skin + QStringLiteral("Delete.png"));
  AItem.SetBackFile(skin + QStringLiteral("语音背景.png"));
}

}  // namespace sketra::sheets
