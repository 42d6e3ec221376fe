#pragma once

#include <QtGlobal>

// Owns one AMR-NB decoder state. Voice notes share one of these.
class TAmrDecoder {
 public:
  TAmrDecoder();
  ~TAmrDecoder();
  TAmrDecoder(const TAmrDecoder&) = delete;
  TAmrDecoder& operator=(const TAmrDecoder&) = delete;
  TAmrDecoder(TAmrDecoder&& AOther) noexcept;
  TAmrDecoder& operator=(TAmrDecoder&& AOther) noexcept;

  bool Valid() const { return FState != nullptr; }
  // Decodes one storage-format frame (the start of a 32-byte slot) into 160 samples; without a state
  // the samples are silence.
  void Decode(const unsigned char* AFrame, qint16* ASamples);

 private:
  void* FState = nullptr;
};
