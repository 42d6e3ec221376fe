#include "tools/sketra-cli/ClassRegistration.h"

#include "cloud/CloudClasses.h"
#include "cloud/records/RecordClasses.h"

namespace sketra::cli {

void RegisterAllClasses() {
  RegisterRecordClasses();
  RegisterCloudClasses();
}

}  // namespace sketra::cli
