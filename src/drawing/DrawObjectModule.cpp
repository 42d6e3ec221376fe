#include "drawing/DrawObjectModule.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>

#include "drawing/T2DAffineLineItem.h"
#include "drawing/T2DArrowItem.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DCloudRectItem.h"
#include "drawing/T2DColorTextItem.h"
#include "drawing/T2DEllipseItem.h"
#include "drawing/T2DLineItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DRectangleItem.h"
#include "drawing/T2DRoundRectItem.h"
#include "drawing/T2DStraightItem.h"
#include "drawing/T2DTextEllipseItem.h"
#include "drawing/T2DTextItem.h"
#include "drawing/T2DTextRoundRectItem.h"
#include "drawing/TLinePoint.h"
#include "persistence/TClassRegistry.h"
#include "platform/raster/Gamma.h"
#include "records/TSketraPenStyte.h"

#include <QCoreApplication>

const QString GClipboardFormat = QStringLiteral("application/x-T2DDrawObjectItem");
const QString GClipboardItemsFormat = QStringLiteral("application/x-T2DDrawObjectItems");

namespace {

const TClassInfo* const* DrawClasses(int& ACount) {
  static const TClassInfo* const classes[] = {
      &TSketraPenStyte::StaticClassInfo(),   &T2DLineItem::StaticClassInfo(),
      &T2DStraightItem::StaticClassInfo(),   &T2DArrowItem::StaticClassInfo(),
      &T2DRectangleItem::StaticClassInfo(),  &T2DRoundRectItem::StaticClassInfo(),
      &T2DCloudRectItem::StaticClassInfo(),  &T2DEllipseItem::StaticClassInfo(),
      &T2DTextItem::StaticClassInfo(),       &T2DTextRoundRectItem::StaticClassInfo(),
      &T2DColorTextItem::StaticClassInfo(),  &TLinePoint::StaticClassInfo(),
      &TLinePointList::StaticClassInfo(),    &T2DPictureItem::StaticClassInfo(),
      &T2DAffineLineItem::StaticClassInfo(), &T2DTextEllipseItem::StaticClassInfo(),
      &T2DAudioItem::StaticClassInfo(),
  };
  ACount = static_cast<int>(std::size(classes));
  return classes;
}

}  // namespace

void RegisterDrawObjectClasses() {
  int n = 0;
  const TClassInfo* const* classes = DrawClasses(n);
  for (int i = 0; i < n; ++i) TClassRegistry::Instance().RegisterClass(*classes[i]);
}

void UnregisterDrawObjectClasses() {
  int n = 0;
  const TClassInfo* const* classes = DrawClasses(n);
  for (int i = 0; i < n; ++i) TClassRegistry::Instance().UnregisterClass(classes[i]->Name);
}

void InitializeDrawObjects() {
  sketra::raster::SetGamma(0.625);
  RegisterDrawObjectClasses();
}

void FinalizeDrawObjects() {
  UnregisterDrawObjectClasses();
}

namespace {

void GetClipboardText(QClipboard* AClipboard, const QString& AFormat, QString& AText) {
  if (AClipboard == nullptr) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    AClipboard = QGuiApplication::clipboard();
  }
  const QMimeData* mime = AClipboard->mimeData();
  if (mime == nullptr || !mime->hasFormat(AFormat)) return;
  QByteArray bytes = mime->data(AFormat);
  // An odd trailing byte cannot be a UTF-16 unit: it is dropped, as the length in units says.
  const qsizetype units = bytes.size() / 2;
  if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  }
  QString text(units, Qt::Uninitialized);
  std::memcpy(text.data(), bytes.constData(), static_cast<size_t>(units) * 2);
  AText = text;
}

QByteArray Utf16Bytes(const QString& AText) {
  QByteArray bytes(reinterpret_cast<const char*>(AText.utf16()), AText.size() * 2);
  if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  }
  return bytes;
}

}  // namespace

void GetClipboardItemText(QClipboard* AClipboard, QString& AText) {
  GetClipboardText(AClipboard, GClipboardFormat, AText);
}

void GetClipboardItemsText(QClipboard* AClipboard, QString& AText) {
  GetClipboardText(AClipboard, GClipboardItemsFormat, AText);
}

void CopyItemsToClipBoard(const std::vector<const T2DDrawObjectItem*>& AItems) {
  try {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    QString first;
    QString all = QStringLiteral("[");
    for (const T2DDrawObjectItem* item : AItems) {
      // A voice note's recording stays with its own sheet, as when it is copied alone.
      if (item == nullptr || item->DrawStyte == DS_Audio) continue;
      const QString text = item->ClipboardText();
      if (first.isEmpty()) {
        first = text;
      } else {
        all += QLatin1Char(',');
      }
      all += text;
    }
    if (first.isEmpty()) return;
    all += QLatin1Char(']');
    auto* mime = new QMimeData();
    mime->setData(GClipboardFormat, Utf16Bytes(first));
    mime->setData(GClipboardItemsFormat, Utf16Bytes(all));
    QGuiApplication::clipboard()->setMimeData(mime);
  } catch (...) {
    // Copying is a convenience: a failure leaves the clipboard as it was.
  }
}

std::unique_ptr<T2DDrawObjectItem> CreateDrawObjectItem(T2DDrawStyte AKind, TLayerCollection* ACollection) {
  std::unique_ptr<T2DDrawObjectItem> item;
  switch (AKind) {
    case DS_Straight:
      item = std::make_unique<T2DStraightItem>(ACollection);
      break;
    case DS_Arrow:
      item = std::make_unique<T2DArrowItem>(ACollection);
      break;
    case DS_Rectangle:
      item = std::make_unique<T2DRectangleItem>(ACollection);
      break;
    case DS_RoundRect:
      item = std::make_unique<T2DRoundRectItem>(ACollection);
      break;
    case DS_CloudRect:
      item = std::make_unique<T2DCloudRectItem>(ACollection);
      break;
    case DS_Ellipse:
      item = std::make_unique<T2DEllipseItem>(ACollection);
      break;
    case DS_Text:
      item = std::make_unique<T2DTextItem>(ACollection);
      break;
    case DS_ColorText:
      item = std::make_unique<T2DColorTextItem>(ACollection);
      break;
    case DS_Audio:
      item = std::make_unique<T2DAudioItem>(ACollection);
      break;
    case DS_Picture:
      item = std::make_unique<T2DPictureItem>(ACollection);
      break;
    case DS_AffineLine:
      item = std::make_unique<T2DAffineLineItem>(ACollection);
      break;
    case DS_TextRoundRect:
      item = std::make_unique<T2DTextRoundRectItem>(ACollection);
      break;
    case DS_TextEllipse:
      item = std::make_unique<T2DTextEllipseItem>(ACollection);
      break;
    default:
      return nullptr;
  }
  item->DrawStyte = AKind;
  return item;
}
