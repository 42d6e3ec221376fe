#pragma once

// Named points in the service's multi-step changes where its test build can be made to fail: killed
// there, or the next write refused as a full or failing disk would refuse it. The service as built
// for use has no such points; they compile to nothing.
#ifdef SKETRA_SERVICE_FAULTS
void ServiceFault(const char* AStep);
// Seconds added to the service's clock, so that a test need not wait for uploads to expire.
long long ServiceClockOffset();
#else
inline void ServiceFault(const char*) {}
inline long long ServiceClockOffset() {
  return 0;
}
#endif
