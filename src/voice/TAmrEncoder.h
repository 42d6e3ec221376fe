#pragma once

#include <QtGlobal>

// Owns one AMR-NB encoder state (DTX off). Voice notes share one of these.
class TAmrEncoder {
 public:
  TAmrEncoder();
  ~TAmrEncoder();
  TAmrEncoder(const TAmrEncoder&) = delete;
  TAmrEncoder& operator=(const TAmrEncoder&) = delete;
  TAmrEncoder(TAmrEncoder&& AOther) noexcept;
  TAmrEncoder& operator=(TAmrEncoder&& AOther) noexcept;

  bool Valid() const { return FState != nullptr; }
  // Encodes 160 samples at 4.75 kbit/s into AOut as a storage-format frame (header byte first);
  // returns the frame length in bytes (13), or 0 without a state. AOut must hold 32 bytes.
  int Encode(const qint16* ASamples, unsigned char* AOut);

 private:
  void* FState = nullptr;
};
