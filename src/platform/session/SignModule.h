#pragma once

#include <stdint.h>

// The session library's interface: who is signed in to the host client, which project to open, and
// where the host's message endpoint is. Loaded as the shared library libSignModule.so.
extern "C" {

typedef char16_t TOstrelShortString[50];
typedef char16_t TOstrelLongString[128];

// Texts end at the first NUL or at the end of the array.
struct TClientUserSignInfo {
  int32_t MyOstrelID;
  TOstrelShortString NickName;
  TOstrelLongString Sign;
};

struct TClientProjectInfo {
  int32_t ProjectType;  // 0: a project this program opens
  int32_t ProjectID;
};

#define SKETRA_SIGN_EXPORT __attribute__((visibility("default")))

SKETRA_SIGN_EXPORT bool OstrelRunModuleReady(void);
SKETRA_SIGN_EXPORT void OstrelGetProjectInfo(TClientProjectInfo* AInfo);
// AOstrelID 0: the user the host started this program for.
SKETRA_SIGN_EXPORT bool OstrelReadUserSignInfo(int32_t AOstrelID, TClientUserSignInfo* AInfo);
// 0 when the host no longer has this user signed in.
SKETRA_SIGN_EXPORT int32_t OstrelGetClientState(int32_t AOstrelID);
SKETRA_SIGN_EXPORT intptr_t OstrelGetMsgHandle(int32_t AOstrelID);
}
