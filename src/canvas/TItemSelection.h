#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

class T2DDrawObjectItem;
class T2DDrawPanel;
class TLayerCollection;
class TRubberbandLayerEx;
class TSketraLayer;

// What the user has selected on the drawing, and the selection frame that shows it. The current item
// is what keys, menus and styles act on; it may be set without the frame (the hand, an item being
// drawn). The frame holds one item and moves, sizes and turns it. The rules of when a selection ends
// (a tool change, a sheet change, an item leaving its sheet, a sheet shown or hidden) live here, so
// that the panel only reports what happened. Several items of one sheet may be selected together (a
// group): the frame then shows their common bounds and moves them as one, while sizing and turning
// stay with a single item.
class TItemSelection {
 public:
  // Builds the frame, hidden, in ALayers; the frame asks APanel about the tool and the rights.
  TItemSelection(TLayerCollection& ALayers, T2DDrawPanel* APanel);
  ~TItemSelection();
  TItemSelection(const TItemSelection&) = delete;
  TItemSelection& operator=(const TItemSelection&) = delete;

  // ---- What is selected ----
  T2DDrawObjectItem* Current() const { return FItems.empty() ? nullptr : FItems.front(); }
  // The item alone becomes the selection (none with null).
  void SetCurrent(T2DDrawObjectItem* AItem);
  // The selected items, the current one first.
  std::span<T2DDrawObjectItem* const> Items() const { return FItems; }
  bool IsEmpty() const { return FItems.empty(); }
  // More than one item is selected.
  bool IsGroup() const { return FItems.size() > 1; }
  bool Contains(const T2DDrawObjectItem* AItem) const;
  // The sheet the selected items lie on, or none.
  TSketraLayer* Sheet() const;

  // ---- The frame ----
  TRubberbandLayerEx* Frame() const { return FFrame.get(); }
  // The item the frame holds (shown, or hidden for an item the user may only look at), or none.
  T2DDrawObjectItem* Framed() const;
  // Frames the item and makes it the current one.
  void Select(T2DDrawObjectItem* AItem);
  // Selects the items (of one sheet the user may edit; the caller sees to that) and frames them: none
  // clears, one is Select, more frame their common bounds.
  void SelectItems(std::vector<T2DDrawObjectItem*> AItems);
  // Adds the item to the selection, or takes it out when it is in it.
  void Toggle(T2DDrawObjectItem* AItem);
  // The frame shows in front, takes the view's mouse and forwards it to the item's own handlers, and
  // takes the item's location.
  void Attach(T2DDrawObjectItem* AItem);
  // An item the user may only look at: the frame holds it unseen and the item keeps the mouse for its
  // own buttons.
  void Hold(T2DDrawObjectItem* AItem);
  // The frame lets go of its item and hides (OnLetGo first).
  void Detach();
  // The frame takes its item's location again.
  void UpdateFrame();
  // Nothing selected, nothing framed; then OnCleared.
  void Clear();

  // ---- When a selection ends ----
  // The tool changed: the selection goes, unless a TKeep is alive.
  void ToolChanged();
  // While alive, a tool change keeps the selection (back to the move tool after an item is placed).
  class TKeep {
   public:
    explicit TKeep(TItemSelection& ASelection) : FSelection(ASelection) { FSelection.FClearOnTool = false; }
    ~TKeep() { FSelection.FClearOnTool = true; }
    TKeep(const TKeep&) = delete;
    TKeep& operator=(const TKeep&) = delete;

   private:
    TItemSelection& FSelection;
  };
  // Another sheet became current: nothing of the last one stays selected or framed.
  void SheetChanged();
  // An item left its sheet's live items (deleted or undone).
  void ItemRemoved(const T2DDrawObjectItem* AItem);
  // A sheet was shown or hidden: the frame lets go, and a hidden sheet keeps no selected item.
  void SheetVisibilityChanged(const TSketraLayer& ASheet);

  // Raised as the frame lets go of its item (the item's button hint goes with it).
  std::function<void()> OnLetGo;
  // Raised after the selection was cleared (an open editor box closes with it).
  std::function<void()> OnCleared;

 private:
  TLayerCollection& FLayers;
  std::unique_ptr<TRubberbandLayerEx> FFrame;
  // The current item first; several only as a group.
  std::vector<T2DDrawObjectItem*> FItems;
  bool FClearOnTool = true;
};
