#include "canvas/view/TViewTextEditor.h"

#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "drawing/NoteTextLimit.h"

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
  connect(document(), &QTextDocument::contentsChange, this, [this](int APosition, int, int AAdded) {
    FChangeStart = APosition;
    FChangeEnd = APosition + AAdded;
  });
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (KeepToBound()) return;
    if (OnTextChanged) OnTextChanged();
  });
}

void TViewTextEditor::SetOwnerItem(T2DTextItem* AItem) {
  if (AItem != FOwnerItem) FCutTold = false;
  FOwnerItem = AItem;
}

bool TViewTextEditor::KeepToBound() {
  // The document counts one more character than its plain text: the end of the last paragraph.
  const int length = document()->characterCount() - 1;
  const int excess = length - static_cast<int>(sketra::drawing::kMaxNoteTextLength);
  if (excess <= 0) return false;
  // What came in last goes from its end; when it was less than the excess (the text was set whole),
  // the text's own end goes.
  int end = std::clamp(FChangeEnd, 0, length);
  int start = end - excess;
  if (start < FChangeStart) {
    end = length;
    start = length - excess;
  }
  const QString text = toPlainText();
  // Never half a surrogate pair.
  if (start > 0 && text[start - 1].isHighSurrogate() && text[start].isLowSurrogate()) --start;
  QTextCursor cut(document());
  cut.setPosition(start);
  cut.setPosition(end, QTextCursor::KeepAnchor);
  // One undo step with the input it cuts: undoing it gives back the text from before the input.
  cut.joinPreviousEditBlock();
  cut.removeSelectedText();
  cut.endEditBlock();
  if (!FCutTold) {
    FCutTold = true;
    // Told after the input is done with, not from inside the document's change.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (OnTextCut) OnTextCut();
        },
        Qt::QueuedConnection);
  }
  return true;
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

void TViewTextEditor::SetTextFont(const QString& AFamily, int APointSize) {
  QFont f(AFamily);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(APointSize * 96.0 / 72.0))));
  if (f == font()) return;
  setFont(f);
}
