#include "platform/ipc/TUniqueFd.h"

#include <unistd.h>

TUniqueFd& TUniqueFd::operator=(TUniqueFd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int TUniqueFd::Release() {
  const int fd = FFd;
  FFd = -1;
  return fd;
}

void TUniqueFd::Reset(int fd) {
  // close() is not retried on EINTR: on Linux the descriptor is gone either way.
  if (FFd >= 0) ::close(FFd);
  FFd = fd;
}
