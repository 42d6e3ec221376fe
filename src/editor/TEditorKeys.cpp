// The window's keyboard: it sees every key before its controls (the shortcut table runs on key up),
// and the wheel zoom while space is held.
#include "editor/TEditorKeys.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>

#include "canvas/T2DDrawPanel.h"
#include "canvas/view/TPaintBox32Ex.h"
#include "canvas/view/TViewTextEditor.h"
#include "editor/QuickKeys.h"
#include "editor/TEditorToolBar.h"
#include "editor/TMarkupListPanel.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TXGMenuItem.h"
#include "uikit/TXGToolButton.h"

namespace {
quint32 SteadyTicks() {
  using namespace std::chrono;
  return static_cast<quint32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ClickIfEnabled(TXGToolButton* AButton) {
  if (AButton != nullptr && AButton->isEnabled() && AButton->OnClick) AButton->OnClick(AButton);
}
}  // namespace

TEditorKeys::TEditorKeys(TEditorKeysHost& AHost, TEditorToolBar& AToolBar, T2DDrawPanel& APanel,
                         TPaintBox32Ex& APaintBox, QWidget& AWindow)
    : FHost(AHost), FToolBar(AToolBar), FDrawPanel(APanel), FPaintBox(APaintBox), FWindow(AWindow) {
  InstallInputHooks();
}

TEditorKeys::~TEditorKeys() {
  // The filter belongs to the window, which outlives this part: it goes with the part it calls.
  delete FKeyPreview.data();
}

bool TEditorKeys::IsTextEditorFocused() const {
  const QWidget* editor = FPaintBox.Editor();
  // The window's own focus child is where its keys go, active window or not.
  return editor != nullptr && editor->isVisible() && FWindow.focusWidget() == editor;
}

// Hands the events of the objects it watches to a handler, whatever else filters them.
class TEventHook : public QObject {
 public:
  TEventHook(QObject* AParent, std::function<bool(QObject*, QEvent*)> AHandler)
      : QObject(AParent), FHandler(std::move(AHandler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override { return FHandler(watched, e); }

 private:
  std::function<bool(QObject*, QEvent*)> FHandler;
};

void TEditorKeys::InstallInputHooks() {
  FKeyPreview = new TEventHook(&FWindow, [this](QObject* watched, QEvent* e) {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return watched == FKeyWindow && PreviewKey(static_cast<QKeyEvent*>(e));
      case QEvent::Wheel:
        // Over the drawing the wheel scrolls, except while space is held: then it is the window's zoom.
        return watched == &FPaintBox && FormMouseWheel(static_cast<QWheelEvent*>(e)->angleDelta().y());
      default:
        return false;
    }
  });
  FPaintBox.installEventFilter(FKeyPreview);
}

void TEditorKeys::WatchKeyWindow(QWindow* AWindow) {
  // The native window gets each key first; watching it previews keys once, before any control.
  if (AWindow == nullptr || AWindow == FKeyWindow) return;
  if (FKeyWindow) FKeyWindow->removeEventFilter(FKeyPreview);
  FKeyWindow = AWindow;
  AWindow->installEventFilter(FKeyPreview);
}

bool TEditorKeys::PreviewKey(QKeyEvent* AKey) {
  // Esc ends a locked tool. On its press: the press that ends a note's typing is the box's, and
  // its release must not end the lock as well.
  if (AKey->key() == Qt::Key_Escape && AKey->type() == QEvent::KeyPress && !IsTextEditorFocused() &&
      FDrawPanel.IsToolLocked()) {
    FDrawPanel.EndLockedTool();
    FToolBar.UpdateControl();
    return true;
  }
  const int code = QuickKeyCode(AKey->key(), AKey->modifiers(), AKey->nativeScanCode());
  if (AKey->type() == QEvent::KeyPress) {
    if (!AKey->isAutoRepeat() && code != 0) FKeyDownShift[code] = AKey->modifiers();
    return FormKeyDown(code, AKey->modifiers(), AKey->isAutoRepeat());
  }
  // A held key repeats its presses only; releases that come with the repeats are not the key's.
  if (AKey->isAutoRepeat()) return false;
  // The shortcut is the chord as it was held: Ctrl let go a moment before "=" still zooms.
  Qt::KeyboardModifiers shift = AKey->modifiers();
  if (const auto it = FKeyDownShift.find(code); it != FKeyDownShift.end()) {
    shift |= it->second;
    FKeyDownShift.erase(it);
  }
  FormKeyUp(code, shift);
  return false;
}

bool TEditorKeys::FormKeyDown(int AKey, Qt::KeyboardModifiers AShift, bool AIsAutoRepeat) {
  // Typing in a note: every key is the text's (a space must not switch to the hand tool, Ctrl+V pastes
  // text, the arrows move the caret).
  if (IsTextEditorFocused()) return false;
  if (AKey == QuickKey::Space) {
    FDrawPanel.SetVKSPACEDown(true);
    if (!AIsAutoRepeat) {
      // A temporary hand, as in most drawing programs: the tool it replaces comes back with the key.
      if (FToolBeforeSpace.isNull()) {
        for (const auto& [letter, button] : FToolBar.QuickButtons())
          if (button != FToolBar.BtnHand() && button->IsDown()) FToolBeforeSpace = button;
        FToolBeforeSpaceLocked = FDrawPanel.IsToolLocked();
      }
      ClickIfEnabled(FToolBar.BtnHand());
    }
    return true;
  }
  if (AShift.testFlag(Qt::ControlModifier)) {
    TSketraLayer* sheet = CurrentSheet();
    if (sheet == nullptr || (AKey != 'C' && AKey != 'V' && AKey != 'A')) return false;
    if (AKey == 'A') {
      // Every item of the current sheet, when the user may change them.
      FDrawPanel.SelectAllItems();
      FToolBar.UpdateControl();
    } else if (AKey == 'C') {
      sheet->CopyToClipBoard();
    } else {
      sheet->CopyFromClipBoard();
      FToolBar.UpdateControl();
    }
    return true;
  }
  if (AKey >= QuickKey::Left && AKey <= QuickKey::Down) {
    const int qtKey = AKey == QuickKey::Left    ? Qt::Key_Left
                      : AKey == QuickKey::Up    ? Qt::Key_Up
                      : AKey == QuickKey::Right ? Qt::Key_Right
                                                : Qt::Key_Down;
    if (AShift.testFlag(Qt::ShiftModifier))
      FDrawPanel.SetDrawObjectSize(qtKey);
    else
      FDrawPanel.SetDrawObjectLocation(qtKey);
    return true;
  }
  // Tab toggles the sheet list on its release; its press must not walk the focus through the window.
  return AKey == QuickKey::Tab;
}

void TEditorKeys::FormKeyUp(int AKey, Qt::KeyboardModifiers AShift) {
  if (IsTextEditorFocused()) {
    // Saving is the one shortcut that works while typing: the note already holds the text.
    if (AKey == 'S' && AShift.testFlag(Qt::ControlModifier) && !AShift.testFlag(Qt::AltModifier))
      ExcuteQuickKey(AKey, AShift);
    return;
  }
  ExcuteQuickKey(AKey, AShift);
  FDrawPanel.SetVKSPACEDown(false);
  if (AKey == QuickKey::Space) {
    // Unless another tool was chosen meanwhile.
    TXGToolButton* before = FToolBeforeSpace;
    FToolBeforeSpace.clear();
    if (before != nullptr && FDrawPanel.DrawStyte() == DS_Handle) {
      // A locked tool comes back locked.
      if (FToolBeforeSpaceLocked && before->isEnabled())
        FToolBar.btnToolDblClick(before);
      else
        ClickIfEnabled(before);
    }
  }
  const T2DDrawStyte style = FDrawPanel.DrawStyte();
  if (style != DS_Handle && style != DS_Pen && style != DS_Eraser) FDrawPanel.SetCursor(0);
}

void TEditorKeys::ExcuteQuickKey(int AKey, Qt::KeyboardModifiers AShift) {
  if (AShift.testFlag(Qt::ControlModifier)) {
    const bool shift = AShift.testFlag(Qt::ShiftModifier);
    switch (AKey) {
      case 'N':
        FToolBar.BtnPaperPicClick();
        break;
      case 'S':
        if (FToolBar.BtnSave()->isEnabled()) FHost.btnSavePicClick();
        break;
      case 'Y':
        if (FToolBar.BtnBack()->isEnabled()) FToolBar.btnBackPicClick();
        break;
      case 'Z':
        if (FToolBar.BtnUndo()->isEnabled()) FToolBar.btnUndoPicClick();
        break;
      case 'L':
        FHost.ShowMarkupList(FHost.MarkupList() == nullptr || !FHost.MarkupList()->isVisible());
        break;
      case QuickKey::Plus:
        FDrawPanel.ChangeScale(false);
        break;
      case QuickKey::Minus:
        FDrawPanel.ChangeScale(true);
        break;
      case QuickKey::BracketLeft:
        if (FHost.SelectedPaperRow() >= 0) shift ? FHost.nTopClick() : FHost.nUpClick();
        break;
      case QuickKey::BracketRight:
        if (FHost.SelectedPaperRow() >= 0) shift ? FHost.nBottomClick() : FHost.nDownClick();
        break;
      default:
        // Other keys with Ctrl are no shortcut.
        break;
    }
    return;
  }
  if (AKey == QuickKey::Tab) {
    if (!AShift.testFlag(Qt::AltModifier)) FHost.ShowPaperList(!FHost.IsShowPaperList());
    return;
  }
  if (AKey == QuickKey::Delete) {
    if (TSketraLayer* sheet = CurrentSheet()) {
      sheet->DeleteSelectObject();
      FToolBar.UpdateControl();
    }
    return;
  }
  if (AKey == 'G') {
    // The menu item's own rule, as of now.
    FToolBar.ppMenuSystemPopup();
    if (FToolBar.MnStyle()->Enabled) FToolBar.mnStyleClick();
    return;
  }
  for (const TEditorToolBar::TQuickKind& kind : FToolBar.QuickKinds()) {
    // A kind of a button's menu: chosen only while its button could be clicked.
    if (kind.Letter != AKey) continue;
    if (kind.Button->isEnabled()) kind.Item->Click();
    return;
  }
  for (const auto& [letter, button] : FToolBar.QuickButtons()) {
    if (letter == AKey) {
      ClickIfEnabled(button);
      return;
    }
  }
}

// ---- the wheel ------------------------------------------------------------------------------------

bool TEditorKeys::FormMouseWheel(int ADelta) {
  if (ADelta == 0 || !FDrawPanel.VKSPACEDown()) return false;
  const quint32 now = TickCount ? TickCount() : SteadyTicks();
  // Unsigned: the tick count wraps.
  if (now - FMouseWheelTick > 300) {
    FDrawPanel.ChangeScale(ADelta < 0);
    FMouseWheelTick = now;
  }
  return true;
}

TSketraLayer* TEditorKeys::CurrentSheet() const {
  return FHost.CurrentSheet();
}
