#pragma once

#include <QRect>
#include <QString>
#include <functional>

class T2DTextItem;

// The one multi-line edit control the view lends to the text item being edited. The draw panel
// supplies the real control; items see only this.
class TTextEditorIntf {
 public:
  virtual ~TTextEditorIntf() = default;
  // The item that owns the editor now (the control's tag), or none.
  virtual T2DTextItem* OwnerItem() const = 0;
  virtual void SetOwnerItem(T2DTextItem* AItem) = 0;
  virtual QString Text() const = 0;
  virtual void SetText(const QString& AText) = 0;
  // View coordinates.
  virtual QRect Bounds() const = 0;
  virtual void SetBounds(const QRect& ABounds) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetFocus() = 0;
  virtual void MoveCaretToEnd() = 0;
  // The note's own font, so that what is typed looks as the note will show it.
  virtual void SetTextFont(const QString& AFamily, int APointSize) = 0;

  // Raised after every change of the text, typed or set; whoever lends the editor connects it.
  std::function<void()> OnTextChanged;
  // Raised once a note's editing (after the input that caused it) when the box refused text past
  // what a note holds (sketra::drawing::kMaxNoteTextLength).
  std::function<void()> OnTextCut;
};
