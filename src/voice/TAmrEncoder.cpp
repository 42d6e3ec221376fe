#include "voice/TAmrEncoder.h"

#include <opencore-amrnb/interf_enc.h>

#include <utility>

TAmrEncoder::TAmrEncoder() : FState(Encoder_Interface_init(0)) {}

TAmrEncoder::~TAmrEncoder() {
  if (FState != nullptr) Encoder_Interface_exit(FState);
}

TAmrEncoder::TAmrEncoder(TAmrEncoder&& AOther) noexcept : FState(std::exchange(AOther.FState, nullptr)) {}

TAmrEncoder& TAmrEncoder::operator=(TAmrEncoder&& AOther) noexcept {
  if (this != &AOther) {
    if (FState != nullptr) Encoder_Interface_exit(FState);
    FState = std::exchange(AOther.FState, nullptr);
  }
  return *this;
}

int TAmrEncoder::Encode(const qint16* ASamples, unsigned char* AOut) {
  if (FState == nullptr) return 0;
  return Encoder_Interface_Encode(FState, MR475, ASamples, AOut, 0);
}
