#include "canvas/TSheetItemMenu.h"

#include "canvas/T2DDrawPanel.h"
#include "canvas/TPictureFileEdit.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/TAudioArchiveIntf.h"
#include "sheets/TSketraLayer.h"

TSheetItemMenu::TSheetItemMenu(T2DDrawPanel* APanel, TSketraLayer* ASheet, TItemMenuKind AKind)
    : FPanel(APanel), FSheet(ASheet), FKind(AKind) {
  auto add = [this](const QString& ACaption, TCommandId ACommand) {
    FCaptions << ACaption;
    FCommands << ACommand;
  };
  add(QStringLiteral("删除"), TCommandId::Delete);
  switch (AKind) {
    case TItemMenuKind::Base:
      break;
    case TItemMenuKind::Rotate:
      add(QStringLiteral("默认角度"), TCommandId::DefaultAngle);
      break;
    case TItemMenuKind::Edit:
      add(QStringLiteral("编辑"), TCommandId::Edit);
      break;
    case TItemMenuKind::Play:
      add(QStringLiteral("播放"), TCommandId::Play);
      break;
    case TItemMenuKind::Picture:
      add(QStringLiteral("编辑"), TCommandId::Edit);
      add(QStringLiteral("默认大小"), TCommandId::DefaultSize);
      add(QStringLiteral("默认角度"), TCommandId::DefaultAngle);
      break;
  }
}

TItemMenuKind TSheetItemMenu::KindOf(T2DDrawStyte AStyte) {
  switch (AStyte) {
    case DS_Rectangle:
    case DS_RoundRect:
    case DS_CloudRect:
    case DS_Ellipse:
    case DS_AffineLine:
      return TItemMenuKind::Rotate;
    case DS_Text:
    case DS_ColorText:
    case DS_TextRoundRect:
    case DS_TextEllipse:
      return TItemMenuKind::Edit;
    case DS_Audio:
      return TItemMenuKind::Play;
    case DS_Picture:
      return TItemMenuKind::Picture;
    default:
      return TItemMenuKind::Base;
  }
}

void TSheetItemMenu::PopupAtViewPoint(int X, int Y) {
  T2DDrawPanel* panel = FPanel;
  if (panel != nullptr && panel->OnShowItemMenu) panel->OnShowItemMenu(this, X, Y);
}

QString TSheetItemMenu::Caption(int AIndex) const {
  return AIndex >= 0 && AIndex < FCaptions.size() ? FCaptions[AIndex] : QString();
}

bool TSheetItemMenu::Shown(int AIndex) const {
  if (AIndex < 0 || AIndex >= FCommands.size()) return false;
  if (FKind != TItemMenuKind::Picture || FCommands[AIndex] != TCommandId::Edit) return true;
  const auto* picture = dynamic_cast<const T2DPictureItem*>(FTag);
  if (picture == nullptr || FPanel == nullptr) return false;
  if (picture->OnEditEvent) return true;
  return FPanel->PictureEdit().CanEdit(*FSheet, *picture);
}

void TSheetItemMenu::SetCaption(int AIndex, const QString& ACaption) {
  if (AIndex >= 0 && AIndex < FCaptions.size()) FCaptions[AIndex] = ACaption;
}

void TSheetItemMenu::Execute(int AIndex) {
  if (AIndex < 0 || AIndex >= FCommands.size()) return;
  Run(FCommands[AIndex]);
}

void TSheetItemMenu::Run(TCommandId ACommand) {
  T2DDrawPanel* panel = FPanel;
  if (panel == nullptr) return;
  if (ACommand == TCommandId::Delete) {
    FSheet->DeleteSelectObject();
    if (panel->OnDrawObject) panel->OnDrawObject(nullptr);
    return;
  }
  // The tag may name an item that has since been deleted or freed: act only on a live item of this
  // sheet (the pointer is compared, never followed, before that).
  T2DDrawObjectItem* item = FTag;
  if (item == nullptr || FSheet->DrawObjectList().IndexOf(item) < 0) return;
  if (ACommand == TCommandId::Play) {
    // Listening changes nothing, so it works on every sheet.
    if (auto* voice = dynamic_cast<TAudioArchiveIntf*>(item)) voice->OnPlay();
    return;
  }
  // Everything else changes the item: only on the creator's sheet.
  if (!FSheet->CanEdit()) return;
  // The frame follows the item, and the sheet has something to save.
  auto changed = [panel, item] {
    panel->UpdateSelectionFrame();
    panel->DoObjectChange(item);
    panel->RepaintView();
  };
  switch (ACommand) {
    case TCommandId::DefaultAngle:
      if (auto* affine = dynamic_cast<T2DAffineItem*>(item); affine != nullptr && affine->Angle() != 0) {
        FSheet->BeginItemChange(item);
        affine->SetAngle(0);
        FSheet->EndItemChange(item);
        changed();
      }
      break;
    case TCommandId::DefaultSize:
      if (auto* picture = dynamic_cast<T2DPictureItem*>(item)) {
        FSheet->BeginItemChange(item);
        picture->SetDefaultSize();
        FSheet->EndItemChange(item);
        changed();
      }
      break;
    case TCommandId::Edit:
      if (auto* text = dynamic_cast<T2DTextItem*>(item)) {
        if (text->Editor() == nullptr) text->SetEditor(panel->Editor());
        text->ShowEditor();
      } else if (auto* picture = dynamic_cast<T2DPictureItem*>(item)) {
        if (picture->OnEditEvent) {
          picture->OnEditEvent(picture);
        } else {
          panel->PictureEdit().Edit(*FSheet, *picture);
        }
      }
      break;
    default:
      break;
  }
}
