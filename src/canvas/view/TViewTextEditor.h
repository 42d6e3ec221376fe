#pragma once

#include <QPlainTextEdit>
#include <functional>

#include "drawing/TTextEditorIntf.h"

// The in-place editor box of text notes: a borderless multi-line edit in black text, hidden until a
// note lends it; Ctrl+A selects all of its text. It holds no more than a note holds: whatever would
// pass that (typed, pasted, dropped, composed) is cut from the end of what came in.
class TViewTextEditor : public QPlainTextEdit, public TTextEditorIntf {
 public:
  explicit TViewTextEditor(QWidget* parent = nullptr);

  T2DTextItem* OwnerItem() const override { return FOwnerItem; }
  void SetOwnerItem(T2DTextItem* AItem) override;
  QString Text() const override { return toPlainText(); }
  void SetText(const QString& AText) override { setPlainText(AText); }
  QRect Bounds() const override { return geometry(); }
  void SetBounds(const QRect& ABounds) override { setGeometry(ABounds); }
  void Show() override;
  void Hide() override { hide(); }
  void SetFocus() override { setFocus(Qt::OtherFocusReason); }
  void MoveCaretToEnd() override;
  // The size in pixels as the notes draw it: points at 96 dots per inch.
  void SetTextFont(const QString& AFamily, int APointSize) override;
  // Esc: the view ends the editing (the note keeps what was typed).
  std::function<void()> OnEscape;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Cuts what the last change brought in past the bound; true when it cut (the cut is a change of its
  // own, which reports the text).
  bool KeepToBound();

  T2DTextItem* FOwnerItem = nullptr;
  // Where the last change of the document put its new text.
  int FChangeStart = 0;
  int FChangeEnd = 0;
  // The user was told of a cut during this note's editing.
  bool FCutTold = false;
};
