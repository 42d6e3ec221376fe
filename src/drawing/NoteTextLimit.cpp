#include "drawing/NoteTextLimit.h"

namespace sketra::drawing {

qsizetype NoteTextFit(QStringView AText) {
  if (AText.size() <= kMaxNoteTextLength) return AText.size();
  qsizetype fit = kMaxNoteTextLength;
  // The last kept code unit must not be the first half of a pair whose second half goes.
  if (AText[fit - 1].isHighSurrogate() && AText[fit].isLowSurrogate()) --fit;
  return fit;
}

QString BoundNoteText(const QString& AText, bool* ACut) {
  const qsizetype fit = NoteTextFit(AText);
  if (ACut != nullptr) *ACut = fit < AText.size();
  return fit < AText.size() ? AText.left(fit) : AText;
}

QString NoteTextTooLongMessage() {
  return QStringLiteral("文字描述最多%1个字，超出的部分未保留。").arg(kMaxNoteTextLength);
}

}  // namespace sketra::drawing
