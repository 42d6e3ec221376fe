#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "records/SketraEnums.h"

class QClipboard;
class T2DDrawObjectItem;
class TLayerCollection;

// What the drawing objects share process-wide: the clipboard format and the class registration.

// MIME type of the item clipboard format; the data is UTF-16LE text without a terminating zero.
extern const QString GClipboardFormat;
// Several items copied together: a JSON array of what the item format holds for each, in UTF-16 as
// that format. The first item goes under the item format as well.
extern const QString GClipboardItemsFormat;

// Start-up: the anti-aliasing gamma 0.625 and the registration of every drawing class for the JSON
// reader. Shutdown unregisters the classes. Both may run more than once. What the items of one view
// share (zoom, voice engine, coder states) is in its T2DDrawContext instead.
void InitializeDrawObjects();
void FinalizeDrawObjects();
void RegisterDrawObjectClasses();
void UnregisterDrawObjectClasses();

// The text stored under the item format. Without the format AText is left as it is; with the format
// but no data it becomes empty. A null clipboard means the application's.
void GetClipboardItemText(QClipboard* AClipboard, QString& AText);
// The same for the format of several items.
void GetClipboardItemsText(QClipboard* AClipboard, QString& AText);
// Puts the items on the clipboard in both formats; voice notes are not copied. Nothing when none is
// left; a failure leaves the clipboard as it was.
void CopyItemsToClipBoard(const std::vector<const T2DDrawObjectItem*>& AItems);

// A new vector item of the kind a tool makes (its DrawStyte set), in the given collection; none for
// kinds that are not vector items (pixel pen, eraser, tools without items).
std::unique_ptr<T2DDrawObjectItem> CreateDrawObjectItem(T2DDrawStyte AKind, TLayerCollection* ACollection);
