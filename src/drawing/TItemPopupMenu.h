#pragma once

#include <QString>

class T2DDrawObjectItem;

// The context menu an item opens on a right-button release. The draw panel supplies the real menu;
// items only name themselves as its target and ask for it at a view point.
class TItemPopupMenu {
 public:
  virtual ~TItemPopupMenu() = default;
  // Every top-level entry's tag names the item, so the menu handlers find their target.
  virtual void SetItemTags(T2DDrawObjectItem* AItem) = 0;
  // Shows the menu at a point of the view control; the implementation maps it to the screen.
  virtual void PopupAtViewPoint(int X, int Y) = 0;
  // Top-level entries; a voice note renames its second entry to what a click on it will do.
  virtual int Count() const = 0;
  virtual QString Caption(int AIndex) const = 0;
  virtual void SetCaption(int AIndex, const QString& ACaption) = 0;
};
