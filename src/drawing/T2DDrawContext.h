#pragma once

#include <memory>

class T2DAudioItem;
class TAmrDecoder;
class TAmrEncoder;
class TFastVoice;

// What the items of one drawing view share: the view's zoom, the voice engine, the voice note that is
// recording or playing, and the AMR-NB coder states. Whoever owns the sheets owns one and outlives
// them; items reach it through their host. Only one note of a context runs at a time.
class T2DDrawContext {
 public:
  T2DDrawContext();
  // Stops a running note, so that the engine never feeds or plays a note after its context is gone.
  ~T2DDrawContext();
  T2DDrawContext(const T2DDrawContext&) = delete;
  T2DDrawContext& operator=(const T2DDrawContext&) = delete;

  // The view's zoom as the view set it; readers guard against a value that is not > 0.
  float Scale() const { return FScale; }
  void SetScale(float AValue) { FScale = AValue; }

  // Painting for a reader (an export) rather than for editing: items leave out what only serves the
  // editor (buttons, the empty-note hint) and draw a voice note as its icon with its length.
  bool ReaderView() const { return FReaderView; }
  void SetReaderView(bool AValue) { FReaderView = AValue; }

  // The engine, made on first need. Its captured blocks and finished chunks go to the active note.
  TFastVoice* VoiceEngine();
  // The engine if it was made, without making it.
  TFastVoice* Voice() const { return FVoice.get(); }

  // The note that is recording or playing, or none; notes keep this up to date themselves.
  T2DAudioItem* ActiveAudioItem() const { return FActiveAudioItem; }
  void SetActiveAudioItem(T2DAudioItem* AItem) { FActiveAudioItem = AItem; }

  // The coder states, made on first need.
  TAmrEncoder& AmrEncoder();
  TAmrDecoder& AmrDecoder();

 private:
  float FScale = 1.0f;
  bool FReaderView = false;
  T2DAudioItem* FActiveAudioItem = nullptr;
  std::unique_ptr<TAmrEncoder> FAmrEncoder;
  std::unique_ptr<TAmrDecoder> FAmrDecoder;
  // Last: the engine closes its devices before the coder states go.
  std::unique_ptr<TFastVoice> FVoice;
};
