#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "canvas/T2DDrawPanel.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAffineLineItem.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DDrawObjectItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DTextItem.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"

// What a reviewer expects to find for one item.
struct TExpectedMarkup {
  QString Sheet, Author, Kind, Text;
  int VoiceSeconds = -1;
};

// A project with two sheets by two users that together hold every item kind; texts carry commas,
// quotes, line breaks and Chinese. The picture is a grey gradient so that exports can be compared.
struct TMarkupSample {
  QTemporaryDir Dir;
  QString Picture;
  std::unique_ptr<T2DDrawPanel> Panel;
  TSketraLayer* Mine = nullptr;    // 张三 (7)
  TSketraLayer* Theirs = nullptr;  // bob (8)
  std::vector<TExpectedMarkup> Expected;

  TMarkupSample() {
    qputenv("APPDATA", Dir.filePath(QStringLiteral("appdata")).toLocal8Bit());
    InitializeDrawObjects();
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(80 + x / 4, 120 + y / 4, 160));
    Picture = Dir.filePath(QStringLiteral("picture.png"));
    image.save(Picture, "PNG");
    QImage small(24, 16, QImage::Format_RGB32);
    small.fill(qRgb(20, 160, 40));
    small.save(Dir.filePath(QStringLiteral("photo.png")), "PNG");

    Panel = std::make_unique<T2DDrawPanel>();
    Panel->LoadPicture(Picture);
    Panel->SetScale(1.0);
    Panel->SetViewSize(400, 300);
    Mine = Sheet(21, QStringLiteral("结构意见"), QStringLiteral("张三"), 7, 0x5000FF00u);
    Theirs = Sheet(22, QStringLiteral("Bob's, \"notes\""), QStringLiteral("bob"), 8, 0x400000FFu);

    Add(Mine, DS_AffineLine, {10, 10, 60, 40}, QStringLiteral("画笔"));
    Add(Mine, DS_Straight, {20, 200, 120, 210}, QStringLiteral("直线"));
    Add(Mine, DS_Arrow, {150, 20, 220, 80}, QStringLiteral("箭头"));
    Add(Mine, DS_Rectangle, {30, 60, 90, 120}, QStringLiteral("矩形"));
    Add(Mine, DS_CloudRect, {250, 30, 330, 90}, QStringLiteral("云边矩形"));
    Add(Mine, DS_ColorText, {100, 130, 200, 160}, QStringLiteral("文本"), QStringLiteral("梁高不足, 请复核"));
    Add(Mine, DS_TextRoundRect, {260, 150, 360, 190}, QStringLiteral("标注框"),
        QStringLiteral("He said \"move it\"\nthen left"));
    Add(Mine, DS_Audio, {40, 240, 126, 274}, QStringLiteral("语音"), QString(), 5);
    Add(Theirs, DS_RoundRect, {200, 220, 260, 280}, QStringLiteral("矩形"));
    Add(Theirs, DS_Ellipse, {300, 200, 380, 260}, QStringLiteral("圆/椭圆"));
    Add(Theirs, DS_Text, {120, 90, 220, 115}, QStringLiteral("文本"),
        QStringLiteral("plain, \"quoted\", 中文\r\nline 2"));
    Add(Theirs, DS_TextEllipse, {60, 150, 140, 190}, QStringLiteral("标注框"), QStringLiteral("椭圆\n说明"));
    Add(Theirs, DS_Picture, {330, 110, 354, 126}, QStringLiteral("图片"));
    Add(Theirs, DS_Audio, {300, 10, 386, 44}, QStringLiteral("语音"), QString(), 0);
  }

  TSketraLayer* Sheet(qint32 AId, const QString& AName, const QString& AAuthor, qint32 AAuthorId,
                      quint32 AColor) {
    TSketraLayer* sheet = Panel->Create2DLayer(AColor);
    sheet->Config()->SetPaperID(AId);
    sheet->Config()->SetPaperName(AName);
    sheet->Config()->SetCreatorName(AAuthor);
    sheet->Config()->SetCreatorOstrelID(AAuthorId);
    return sheet;
  }

  T2DDrawObjectItem* Add(TSketraLayer* ASheet, T2DDrawStyte AStyte, const TFloatRect& ARect,
                         const QString& AKind, const QString& AText = QString(), int AVoiceSeconds = -1) {
    T2DDrawObjectItem* item = ASheet->CreateDrawObject(AStyte);
    if (auto* text = dynamic_cast<T2DTextItem*>(item)) text->SetText(AText);
    if (auto* picture = dynamic_cast<T2DPictureItem*>(item))
      picture->SetFileName(Dir.filePath(QStringLiteral("photo.png")));
    if (auto* voice = dynamic_cast<T2DAudioItem*>(item))
      voice->SetStream(QByteArray(1618 * AVoiceSeconds + 100, '\x3c'));
    auto* pen = dynamic_cast<T2DAffineLineItem*>(item);
    if (pen != nullptr) {
      pen->PointList()->Add(std::make_unique<TLinePoint>(ARect.Left, ARect.Top));
      pen->PointList()->Add(std::make_unique<TLinePoint>((ARect.Left + ARect.Right) / 2, ARect.Bottom));
      pen->PointList()->Add(std::make_unique<TLinePoint>(ARect.Right, ARect.Top));
    }
    item->SetLocation(ARect);
    if (pen != nullptr) pen->FinishDraw();
    Expected.push_back(
        {ASheet->Config()->PaperName(), ASheet->Config()->CreatorName(), AKind, AText, AVoiceSeconds});
    return item;
  }

  std::vector<const TSketraLayer*> Sheets() const { return {Mine, Theirs}; }
};
