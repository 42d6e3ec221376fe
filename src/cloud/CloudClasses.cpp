#include "cloud/CloudClasses.h"

#include "cloud/THttpBaseProtocol.h"
#include "cloud/THttpReqProtocolBase.h"
#include "cloud/THttpRspProtocolBase.h"
#include "cloud/TReqCreateNewSketra.h"
#include "cloud/TReqDeleteSketraLayer.h"
#include "cloud/TReqDownPaperProject.h"
#include "cloud/TReqGetSketra.h"
#include "cloud/TReqUpdateSketraProperty.h"
#include "cloud/TReqUploadPaperConfig.h"
#include "cloud/TReqUploadPaperConfigfinished.h"
#include "cloud/TRspCreateNewSketra.h"
#include "cloud/TRspDeleteSketraLayer.h"
#include "cloud/TRspDownPaperProject.h"
#include "cloud/TRspGetSketra.h"
#include "cloud/TRspUpdateSketraProperty.h"
#include "cloud/TRspUploadPaperConfig.h"
#include "cloud/TRspUploadPaperConfigfinished.h"
#include "persistence/TClassRegistry.h"
#include "records/RecordClasses.h"

// The last-error record (TRspCommonError) is left out on purpose: it is only ever filled by copying
// a response, whose own class is the one the copy checks, so the reader never has to accept it.
void RegisterCloudClasses() {
  RegisterRecordClasses();
  TClassRegistry& r = TClassRegistry::Instance();
  r.RegisterClass<THttpBaseProtocol>();
  r.RegisterClass<THttpReqProtocolBase>();
  r.RegisterClass<THttpRspProtocolBase>();
  r.RegisterClass<TReqDownPaperProject>();
  r.RegisterClass<TReqGetSketra>();
  r.RegisterClass<TReqCreateNewSketra>();
  r.RegisterClass<TReqDeleteSketraLayer>();
  r.RegisterClass<TReqUploadPaperConfig>();
  r.RegisterClass<TReqUploadPaperConfigfinished>();
  r.RegisterClass<TReqUpdateSketraProperty>();
  r.RegisterClass<TRspDownPaperProject>();
  r.RegisterClass<TRspGetSketra>();
  r.RegisterClass<TRspCreateNewSketra>();
  r.RegisterClass<TRspDeleteSketraLayer>();
  r.RegisterClass<TRspUploadPaperConfig>();
  r.RegisterClass<TRspUploadPaperConfigfinished>();
  r.RegisterClass<TRspUpdateSketraProperty>();
}
