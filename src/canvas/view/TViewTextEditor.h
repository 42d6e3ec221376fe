#pragma once

#include <QPlainTextEdit>
#include <functional>

#include "drawing/TTextEditorIntf.h"

// The in-place editor box of text notes: a borderless multi-line edit in black text, hidden until a
// note lends it; Ctrl+A selects all of its text.
class TViewTextEditor : public QPlainTextEdit, public TTextEditorIntf {
 public:
  explicit TViewTextEditor(QWidget* parent = nullptr);

  T2DTextItem* OwnerItem() const override { return FOwnerItem; }
  void SetOwnerItem(T2DTextItem* AItem) override { FOwnerItem = AItem; }
  QString Text() const override { return toPlainText(); }
  void SetText(const QString& AText) override { setPlainText(AText); }
  QRect Bounds() const override { return geometry(); }
  void SetBounds(const QRect& ABounds) override { setGeometry(ABounds); }
  void Show() override;
  void Hide() override { hide(); }
  void SetFocus() override { setFocus(Qt::OtherFocusReason); }
  void MoveCaretToEnd() override;
  // Esc: the view ends the editing (the note keeps what was typed).
  std::function<void()> OnEscape;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  T2DTextItem* FOwnerItem = nullptr;
};
