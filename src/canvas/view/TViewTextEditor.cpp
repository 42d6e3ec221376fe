#include "canvas/view/TViewTextEditor.h"

#include <QKeyEvent>
#include <QPalette>
#include <QTextCursor>

TViewTextEditor::TViewTextEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setFrameShape(QFrame::NoFrame);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette pal = palette();
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
  hide();
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (OnTextChanged) OnTextChanged();
  });
}

void TViewTextEditor::Show() {
  show();
  raise();
}

void TViewTextEditor::MoveCaretToEnd() {
  QTextCursor c = textCursor();
  c.movePosition(QTextCursor::End);
  setTextCursor(c);
}

void TViewTextEditor::keyPressEvent(QKeyEvent* e) {
  // Ctrl+A always means the whole note, whatever the platform's key bindings say.
  if (e->key() == Qt::Key_A && (e->modifiers() & Qt::ControlModifier) &&
      !(e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier))) {
    selectAll();
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Escape && OnEscape) {
    OnEscape();
    e->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}
