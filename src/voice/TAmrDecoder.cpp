#include "voice/TAmrDecoder.h"

#include <opencore-amrnb/interf_dec.h>

#include <algorithm>
#include <utility>

TAmrDecoder::TAmrDecoder() : FState(Decoder_Interface_init()) {}

TAmrDecoder::~TAmrDecoder() {
  if (FState != nullptr) Decoder_Interface_exit(FState);
}

TAmrDecoder::TAmrDecoder(TAmrDecoder&& AOther) noexcept : FState(std::exchange(AOther.FState, nullptr)) {}

TAmrDecoder& TAmrDecoder::operator=(TAmrDecoder&& AOther) noexcept {
  if (this != &AOther) {
    if (FState != nullptr) Decoder_Interface_exit(FState);
    FState = std::exchange(AOther.FState, nullptr);
  }
  return *this;
}

void TAmrDecoder::Decode(const unsigned char* AFrame, qint16* ASamples) {
  if (FState == nullptr) {
    std::fill(ASamples, ASamples + 160, qint16(0));
    return;
  }
  Decoder_Interface_Decode(FState, AFrame, ASamples, 0);
}
