#include "tools/sketra-cli/ClassRegistration.h"

#include "cloud/records/RecordClasses.h"

namespace sketra::cli {

void RegisterAllClasses() {
  RegisterRecordClasses();
}

}  // namespace sketra::cli
