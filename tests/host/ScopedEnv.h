#ifndef SKETRA_TESTS_HOST_SCOPEDENV_H_
#define SKETRA_TESTS_HOST_SCOPEDENV_H_

#include <time.h>

#include <QByteArray>
#include <optional>

// Sets (or unsets, with std::nullopt) an environment variable for the lifetime of the object and puts
// the previous state back afterwards, so one test's environment never leaks into the next. Changes to
// TZ are pushed to the C library at once with tzset().
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<QByteArray>& value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name);
    Apply(value);
  }
  ~ScopedEnv() { Apply(saved_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<QByteArray>& value) {
    if (value) {
      qputenv(name_, *value);
    } else {
      qunsetenv(name_);
    }
    if (qstrcmp(name_, "TZ") == 0) tzset();
  }

  const char* name_;
  std::optional<QByteArray> saved_;
};

#endif  // SKETRA_TESTS_HOST_SCOPEDENV_H_
