#pragma once

#include <QString>
#include <QtGlobal>

// What a sheet needs of the cloud: who is signed in (rights) and the upload of a saved archive.
class TSheetCloudIntf {
 public:
  virtual ~TSheetCloudIntf() = default;
  // The signed-in user's id, 0 when nobody is signed in.
  virtual qint32 MyOstrelID() const = 0;
  // Uploads the archive file; true when the service took it.
  virtual bool UploadPaperConfig(qint32 AProjectID, qint32 APaperID, const QString& AFileName,
                                 bool IsNew) = 0;
};
