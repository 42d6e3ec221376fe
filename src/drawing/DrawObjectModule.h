#pragma once

#include <QString>
#include <memory>

#include "records/SketraEnums.h"

class QClipboard;
class T2DAudioItem;
class T2DDrawObjectItem;
class TAmrDecoder;
class TAmrEncoder;
class TFastVoice;
class TLayerCollection;

// Module-wide state of the drawing objects.

// MIME type of the item clipboard format; the data is UTF-16LE text without a terminating zero.
extern const QString GClipboardFormat;
// The view's current zoom; the draw panel writes it when the zoom changes.
extern float CurrentScale;

// The AMR-NB coder states all voice notes share: made at start-up, freed at shutdown.
extern TAmrEncoder* GAmrEncoder;
extern TAmrDecoder* GAmrDecoder;
// The voice engine all voice notes share; none until a note first needs it.
extern TFastVoice* GVoice;
// The voice note that is recording or playing, or none.
extern T2DAudioItem* GActiveAudioItem;

// The shared coder states and engine, made when missing. The engine belongs to the application
// object when there is one; its play-finished event advances whichever note is active.
TAmrEncoder& AmrEncoder();
TAmrDecoder& AmrDecoder();
TFastVoice* VoiceEngine();

// Start-up: the anti-aliasing gamma 0.625, the voice coder states and the registration of every
// drawing class for the JSON reader. Shutdown stops a running voice note, frees the voice engine and
// the coder states and unregisters the classes. Both may run more than once.
void InitializeDrawObjects();
void FinalizeDrawObjects();
void RegisterDrawObjectClasses();
void UnregisterDrawObjectClasses();

// The text stored under the item format. Without the format AText is left as it is; with the format
// but no data it becomes empty. A null clipboard means the application's.
void GetClipboardItemText(QClipboard* AClipboard, QString& AText);

// A new vector item of the kind a tool makes (its DrawStyte set), in the given collection; none for
// kinds that are not vector items (pixel pen, eraser, tools without items).
std::unique_ptr<T2DDrawObjectItem> CreateDrawObjectItem(T2DDrawStyte AKind, TLayerCollection* ACollection);
