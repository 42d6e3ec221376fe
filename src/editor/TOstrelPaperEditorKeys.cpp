// The sheet order commands the keys reach.
#include "canvas/T2DDrawPanel.h"
#include "editor/TOstrelPaperEditor.h"

// ---- the sheet list's keys ------------------------------------------------------------------------

void TOstrelPaperEditor::MoveSelectedPaper(int ATo, int ARow) {
  const int count = FDrawPanel->PaperLayerList().Count();
  if (FSelectedRow < 0 || FSelectedRow >= count) return;
  FDrawPanel->MovePaperLayer(count - 1 - FSelectedRow, ATo);
  FLastIndex = ARow;
  SelectLastIndex();
  RefreshPaperList();
  SavePaperListSort();
  FDrawPanel->RepaintView();
}

void TOstrelPaperEditor::nTopClick() {
  const int count = FDrawPanel->PaperLayerList().Count();
  MoveSelectedPaper(count - 1, 0);
}

void TOstrelPaperEditor::nBottomClick() {
  const int count = FDrawPanel->PaperLayerList().Count();
  MoveSelectedPaper(0, count - 1);
}

void TOstrelPaperEditor::nUpClick() {
  const int count = FDrawPanel->PaperLayerList().Count();
  const int index = count - 1 - FSelectedRow;
  if (FSelectedRow < 0 || index >= count - 1) return;
  MoveSelectedPaper(index + 1, FSelectedRow - 1);
}

void TOstrelPaperEditor::nDownClick() {
  const int count = FDrawPanel->PaperLayerList().Count();
  const int index = count - 1 - FSelectedRow;
  if (FSelectedRow < 0 || FSelectedRow >= count || index <= 0) return;
  MoveSelectedPaper(index - 1, FSelectedRow + 1);
}
