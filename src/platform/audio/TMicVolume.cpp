#include "platform/audio/TMicVolume.h"

#include <pulse/pulseaudio.h>

#include <QDebug>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

struct TSourceAnswer {
  bool Done = false;
  bool Found = false;
  pa_cvolume Volume{};
};

void SourceInfoAnswered(pa_context*, const pa_source_info* AInfo, int AEol, void* AUser) {
  auto* answer = static_cast<TSourceAnswer*>(AUser);
  if (AEol != 0 || AInfo == nullptr) {
    answer->Done = true;
    return;
  }
  answer->Found = true;
  answer->Volume = AInfo->volume;
}

struct TSuccessAnswer {
  bool Done = false;
  bool Success = false;
};

void SuccessAnswered(pa_context*, int ASuccess, void* AUser) {
  auto* answer = static_cast<TSuccessAnswer*>(AUser);
  answer->Done = true;
  answer->Success = ASuccess != 0;
}

}  // namespace

TMicVolume::~TMicVolume() {
  Close();
}

bool TMicVolume::RunUntil(const std::function<bool()>& ADone) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
  while (!ADone()) {
    if (FInterrupted) return false;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (pa_mainloop_prepare(FLoop, static_cast<int>(left.count())) < 0) return false;
    if (pa_mainloop_poll(FLoop) < 0) return false;
    if (pa_mainloop_dispatch(FLoop) < 0) return false;
  }
  return true;
}

bool TMicVolume::Finish(pa_operation* AOperation, const bool& ADone) {
  if (AOperation == nullptr) return false;
  const bool answered =
      RunUntil([&] { return ADone || !PA_CONTEXT_IS_GOOD(pa_context_get_state(FContext)); });
  // The answer record lives on the caller's stack: no late callback may reach it.
  if (!ADone) pa_operation_cancel(AOperation);
  pa_operation_unref(AOperation);
  return answered && ADone;
}

void TMicVolume::Interrupt() {
  FInterrupted = true;
  std::lock_guard lock(FLoopLock);
  if (FLoop != nullptr) pa_mainloop_wakeup(FLoop);
}

bool TMicVolume::Open(const QByteArray& ASourceName) {
  Close();
  if (FInterrupted) return false;
  FSource = ASourceName;
  {
    std::lock_guard lock(FLoopLock);
    FLoop = pa_mainloop_new();
  }
  if (FLoop == nullptr) return false;
  FContext = pa_context_new(pa_mainloop_get_api(FLoop), "Sketra microphone volume");
  if (FContext == nullptr || pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    Close();
    return false;
  }
  const bool ready = RunUntil([this] {
    const pa_context_state_t s = pa_context_get_state(FContext);
    return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
  });
  if (!ready || pa_context_get_state(FContext) != PA_CONTEXT_READY) {
    Close();
    return false;
  }
  if (ReadPercent() < 0) {
    Close();
    return false;
  }
  return true;
}

void TMicVolume::Close() {
  if (FContext != nullptr) {
    pa_context_disconnect(FContext);
    pa_context_unref(FContext);
    FContext = nullptr;
  }
  if (FLoop != nullptr) {
    std::lock_guard lock(FLoopLock);
    pa_mainloop_free(FLoop);
    FLoop = nullptr;
  }
  FChannels = 0;
}

int TMicVolume::ReadPercent() {
  if (FContext == nullptr) return -1;
  TSourceAnswer answer;
  pa_operation* op =
      pa_context_get_source_info_by_name(FContext, FSource.constData(), SourceInfoAnswered, &answer);
  if (!Finish(op, answer.Done) || !answer.Found || !pa_cvolume_valid(&answer.Volume)) return -1;
  FChannels = answer.Volume.channels;
  const double percent = double(pa_cvolume_max(&answer.Volume)) * 100.0 / double(PA_VOLUME_NORM);
  return std::clamp(static_cast<int>(std::nearbyint(percent)), 0, 100);
}

bool TMicVolume::WritePercent(int APercent) {
  if (FContext == nullptr || FChannels == 0) return false;
  const auto value = static_cast<pa_volume_t>(qint64(std::clamp(APercent, 0, 100)) * PA_VOLUME_NORM / 100);
  pa_cvolume volume;
  pa_cvolume_set(&volume, FChannels, value);
  TSuccessAnswer answer;
  pa_operation* op =
      pa_context_set_source_volume_by_name(FContext, FSource.constData(), &volume, SuccessAnswered, &answer);
  if (!Finish(op, answer.Done) || !answer.Success) {
    qWarning() << "the volume of" << FSource << "cannot be set";
    return false;
  }
  return true;
}
