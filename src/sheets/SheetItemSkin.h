#pragma once

class T2DAudioItem;
class T2DPictureItem;
class T2DTextItem;

// The skin's pictures that items of a sheet show: the collapsed icons and the buttons. Every place
// that makes or loads such an item dresses it here, so a picture placed, pasted or loaded looks alike.
namespace sketra::sheets {

void DressPictureItem(T2DPictureItem& AItem);
void DressTextItem(T2DTextItem& AItem);
// The icons and button pictures only; the delete event is the sheet's.
void DressVoiceItemPictures(T2DAudioItem& AItem);

}  // namespace sketra::sheets
