#pragma once

#include <QPointer>
#include <QtGlobal>
#include <functional>
#include <map>

class QKeyEvent;
class QObject;
class QWidget;
class QWindow;
class T2DDrawPanel;
class TEditorToolBar;
class TMarkupListPanel;
class TPaintBox32Ex;
class TXGToolButton;
class TSketraLayer;

// What the keys ask of the rest of the window besides the tool bar.
class TEditorKeysHost {
 public:
  virtual ~TEditorKeysHost() = default;

  virtual TSketraLayer* CurrentSheet() const = 0;
  virtual void btnSavePicClick() = 0;
  // The markup list panel, null until first opened.
  virtual TMarkupListPanel* MarkupList() const = 0;
  virtual void ShowMarkupList(bool AShow) = 0;
  // The sheet list shown or hidden.
  virtual bool IsShowPaperList() const = 0;
  virtual void ShowPaperList(bool AShow) = 0;
  // The selected row of the sheet list, -1 for none, and the reorder commands on it.
  virtual int SelectedPaperRow() const = 0;
  virtual void nTopClick() = 0;
  virtual void nBottomClick() = 0;
  virtual void nUpClick() = 0;
  virtual void nDownClick() = 0;
};

// The window's keyboard: it sees every key before the window's controls (the shortcut table runs on
// key up), and the wheel zooms while space is held. The keys act through the tool bar's buttons.
class TEditorKeys {
 public:
  // AWindow: the window whose keys are previewed; APaintBox: the drawing view, whose wheel is watched.
  TEditorKeys(TEditorKeysHost& AHost, TEditorToolBar& AToolBar, T2DDrawPanel& APanel,
              TPaintBox32Ex& APaintBox, QWidget& AWindow);
  ~TEditorKeys();
  TEditorKeys(const TEditorKeys&) = delete;
  TEditorKeys& operator=(const TEditorKeys&) = delete;

  // The window was shown: its native window gets each key first.
  void WatchKeyWindow(QWindow* AWindow);
  // Keys as the window sees them before its controls: true when the window took the key.
  bool FormKeyDown(int AKey, Qt::KeyboardModifiers AShift, bool AIsAutoRepeat = false);
  void FormKeyUp(int AKey, Qt::KeyboardModifiers AShift);
  // One shortcut, on key up. AKey is a key number of the shortcut table (QuickKeys.h).
  void ExcuteQuickKey(int AKey, Qt::KeyboardModifiers AShift);
  // A wheel step over the window: zooms (down: smaller) while space is held, at most once in 300 ms.
  // True when the step was the window's.
  bool FormMouseWheel(int ADelta);
  // Milliseconds of a steady clock; wheel zoom steps are spaced by it. Replaceable (tests drive it).
  std::function<quint32()> TickCount;
  // True while the in-place text editor of the drawing has the keyboard.
  bool IsTextEditorFocused() const;

 private:
  // A key event of the native window, before any control gets it; true when the window took it.
  bool PreviewKey(QKeyEvent* AKey);
  // Watches the native window's keys (once shown) and the drawing view's wheel.
  void InstallInputHooks();
  TSketraLayer* CurrentSheet() const;

  TEditorKeysHost& FHost;
  TEditorToolBar& FToolBar;
  T2DDrawPanel& FDrawPanel;
  TPaintBox32Ex& FPaintBox;
  QWidget& FWindow;
  quint32 FMouseWheelTick = 0;
  // The native window whose key events the window previews, and the filter watching it and the
  // view (a child of the window).
  QPointer<QWindow> FKeyWindow;
  QPointer<QObject> FKeyPreview;
  // The modifiers held when each key went down, by shortcut-table number.
  std::map<int, Qt::KeyboardModifiers> FKeyDownShift;
  // The tool that space took the hand from: given back when space is let go.
  QPointer<TXGToolButton> FToolBeforeSpace;
  bool FToolBeforeSpaceLocked = false;
};
