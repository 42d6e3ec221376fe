#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>

#include "persistence/MappedProperty.h"

// The enumerations the sheet model, the editor and the cloud client share. Values are the ordinals
// stored in JSON and in the sheet archive, so the member order is fixed.

enum T2DPenColor { PC_Black, PC_White, PC_Red, PC_Yellow, PC_Blue, PC_Green };
enum T2DPenThickness { PT_One, PT_Two, PT_Three };
enum T2DColorStatus { CS_Flase, CS_True };
enum T2DDrawStyte {
  DS_None,
  DS_Move,
  DS_Handle,
  DS_Pen,
  DS_Straight,
  DS_Arrow,
  DS_Eraser,
  DS_Rectangle,
  DS_RoundRect,
  DS_CloudRect,
  DS_Ellipse,
  DS_Text,
  DS_ColorText,
  DS_Audio,
  DS_Picture,
  DS_AffineLine,
  DS_TextRoundRect,
  DS_TextEllipse,
};
enum T2DControlStyte {
  CS_None,
  CS_Text,
  CS_ColorText,
  CS_TextRoundRect,
  CS_TextEllipse,
  CS_Audio,
  CS_Picture,
  CS_ClipBoardPicture,
};

SKETRA_ENUM_TRAITS(T2DPenColor, 6)
SKETRA_ENUM_TRAITS(T2DPenThickness, 3)
SKETRA_ENUM_TRAITS(T2DColorStatus, 2)
SKETRA_ENUM_TRAITS(T2DDrawStyte, 18)
SKETRA_ENUM_TRAITS(T2DControlStyte, 8)

// The palette value of a pen colour: red in the low byte, blue in the high byte.
quint32 PenColorPaletteValue(T2DPenColor AColor);
// 32-bit ARGB with alpha 255, as item pen colours and sheet colours are stored.
quint32 PenColorToArgb(T2DPenColor AColor);
// The unsigned decimal text of PenColorToArgb: PC_Red gives "4294901760".
QString PenColorToColorText(T2DPenColor AColor);
// Stroke width in pixels: 1, 3, 6.
int PenThicknessWidth(T2DPenThickness AThickness);

// The first member whose colour text equals AColorText, ignoring letter case; PC_Black otherwise.
T2DPenColor ColorTextToPenColor(const QString& AColorText);
// The first member whose width equals AWidth; PT_One otherwise.
T2DPenThickness WidthToPenThickness(int AWidth);
// Both at once, to show the style of a selected item.
std::pair<T2DPenColor, T2DPenThickness> ColorTextAndWidthToPenStyte(const QString& AColorText, int AWidth);
