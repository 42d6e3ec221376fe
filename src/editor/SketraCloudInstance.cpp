#include "editor/SketraCloudInstance.h"

#include "cloud/TSketraCloud.h"

TSketraCloud& SketraCloud() {
  static TSketraCloud cloud;
  return cloud;
}
