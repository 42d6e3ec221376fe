#pragma once

#include "sheets/TSheetCloudIntf.h"

class TSketraCloud;

// The sheets' view of the program's cloud object.
class TSketraCloudSheetLink : public TSheetCloudIntf {
 public:
  explicit TSketraCloudSheetLink(TSketraCloud& ACloud) : FCloud(ACloud) {}
  qint32 MyOstrelID() const override;
  bool UploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName, bool IsNew) override;

 private:
  TSketraCloud& FCloud;
};
