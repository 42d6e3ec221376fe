#pragma once

#include <QString>
#include <memory>

#include "cloud/records/SketraEnums.h"

class QClipboard;
class T2DDrawObjectItem;
class TLayerCollection;

// Module-wide state of the drawing objects.

// MIME type of the item clipboard format; the data is UTF-16LE text without a terminating zero.
extern const QString GClipboardFormat;
// The view's current zoom; the draw panel writes it when the zoom changes.
extern float CurrentScale;

// Start-up: the anti-aliasing gamma 0.625 and the registration of every drawing class for the JSON
// reader. Shutdown unregisters them. Both may run more than once.
void InitializeDrawObjects();
void FinalizeDrawObjects();
void RegisterDrawObjectClasses();
void UnregisterDrawObjectClasses();

// The text stored under the item format. Without the format AText is left as it is; with the format
// but no data it becomes empty. A null clipboard means the application's.
void GetClipboardItemText(QClipboard* AClipboard, QString& AText);

// A new vector item of the kind a tool makes (its DrawStyte set), in the given collection; none for
// kinds that are not vector items here (pixel pen, eraser, tools without items, voice notes).
std::unique_ptr<T2DDrawObjectItem> CreateDrawObjectItem(T2DDrawStyte AKind, TLayerCollection* ACollection);
