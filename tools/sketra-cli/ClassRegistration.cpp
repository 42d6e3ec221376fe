#include "tools/sketra-cli/ClassRegistration.h"

#include "cloud/CloudClasses.h"
#include "drawing/DrawObjectModule.h"
#include "records/RecordClasses.h"

namespace sketra::cli {

void RegisterAllClasses() {
  RegisterRecordClasses();
  RegisterCloudClasses();
  RegisterDrawObjectClasses();
}

}  // namespace sketra::cli
