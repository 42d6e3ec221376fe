#include "tools/sketra-cli/ClassRegistration.h"

#include "cloud/records/RecordClasses.h"
#include "drawing/DrawObjectModule.h"

namespace sketra::cli {

void RegisterAllClasses() {
  RegisterRecordClasses();
  RegisterDrawObjectClasses();
}

}  // namespace sketra::cli
