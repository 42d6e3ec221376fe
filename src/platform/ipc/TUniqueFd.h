#pragma once

// Owns one file descriptor and closes it once. Sockets and lock files of the message bus are held
// this way so that no early return can leak one.
class TUniqueFd {
 public:
  TUniqueFd() = default;
  explicit TUniqueFd(int fd) : FFd(fd) {}
  ~TUniqueFd() { Reset(); }

  TUniqueFd(const TUniqueFd&) = delete;
  TUniqueFd& operator=(const TUniqueFd&) = delete;
  TUniqueFd(TUniqueFd&& other) noexcept : FFd(other.Release()) {}
  TUniqueFd& operator=(TUniqueFd&& other) noexcept;

  int Get() const { return FFd; }
  bool Valid() const { return FFd >= 0; }
  explicit operator bool() const { return Valid(); }

  // Gives up ownership without closing.
  int Release();
  // Closes the held descriptor (if any) and takes fd.
  void Reset(int fd = -1);

 private:
  int FFd = -1;
};
