#include "platform/session/SignModule.h"

#include <fcntl.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <cstring>

#include "platform/ipc/TMessagePoster.h"
#include "platform/ipc/TRuntimeFolder.h"
#include "platform/session/THostSession.h"

namespace {

std::optional<THostSession> SessionFor(int32_t AOstrelID) {
  std::optional<THostSession> s = THostSession::Load();
  if (!s || (AOstrelID != 0 && s->UserID != AOstrelID)) return std::nullopt;
  return s;
}

// Whether this process has run out of descriptors (or the system has), so that a file or a socket
// could not even be opened to look.
bool OutOfDescriptors(int AErrno) {
  return AErrno == EMFILE || AErrno == ENFILE;
}

bool OutOfDescriptorsNow() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OutOfDescriptors(errno);
  ::close(fd);
  return false;
}

template <size_t N>
void CopyText(char16_t (&dest)[N], const QString& text) {
  std::memset(dest, 0, sizeof dest);
  const size_t n = qMin(static_cast<size_t>(text.size()), N);
  std::memcpy(dest, text.utf16(), n * sizeof(char16_t));
}

}  // namespace

extern "C" {

bool OstrelRunModuleReady(void) {
  return SessionFor(0).has_value();
}

// The project comes from the host's start of this process.
void OstrelGetProjectInfo(TClientProjectInfo* AInfo) {
  if (AInfo == nullptr) return;
  bool ok = false;
  const int id = qEnvironmentVariableIntValue("SKETRA_PROJECT_ID", &ok);
  AInfo->ProjectID = ok ? id : 0;
  const int type = qEnvironmentVariableIntValue("SKETRA_PROJECT_TYPE", &ok);
  AInfo->ProjectType = ok ? type : 0;
}

bool OstrelReadUserSignInfo(int32_t AOstrelID, TClientUserSignInfo* AInfo) {
  if (AInfo == nullptr) return false;
  const std::optional<THostSession> s = SessionFor(AOstrelID);
  if (!s) return false;
  AInfo->MyOstrelID = s->UserID;
  CopyText(AInfo->NickName, s->NickName);
  CopyText(AInfo->Sign, s->Token);
  return true;
}

// The host is gone when its session is, or when the message endpoint it published no longer
// listens (it ended or was killed without removing the session). A session that names no endpoint
// comes from a host that runs none (a login for command-line tools): the session alone counts.
// A look that fails for want of a descriptor tells nothing about the host, so it is no answer of
// "gone": the editor would close on its user for a fault of its own.
int32_t OstrelGetClientState(int32_t AOstrelID) {
  const std::optional<THostSession> s = SessionFor(AOstrelID);
  if (!s) return OutOfDescriptorsNow() ? 1 : 0;
  if (s->MsgEndpoint == 0) return 1;
  const TIpcResult listening = TMessagePoster::CheckListening(TRuntimeFolder::DefaultPath(), s->MsgEndpoint);
  return listening || OutOfDescriptors(listening.Errno) ? 1 : 0;
}

intptr_t OstrelGetMsgHandle(int32_t AOstrelID) {
  const std::optional<THostSession> s = SessionFor(AOstrelID);
  return s ? static_cast<intptr_t>(s->MsgEndpoint) : 0;
}
}
