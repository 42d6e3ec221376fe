#include "tools/sketra-cli/ClassRegistration.h"

#include "cloud/CloudClasses.h"
#include "records/RecordClasses.h"
#include "drawing/DrawObjectModule.h"

namespace sketra::cli {

void RegisterAllClasses() {
  RegisterRecordClasses();
  RegisterCloudClasses();
  RegisterDrawObjectClasses();
}

}  // namespace sketra::cli
