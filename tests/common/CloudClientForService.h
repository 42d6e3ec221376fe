#pragma once

#include <QString>
#include <memory>

#include "cloud/TSketraCloud.h"
#include "tests/common/CloudServiceProcess.h"

// A cloud client signed in as AUser with AToken against the reference service, for its demo project.
inline std::unique_ptr<TSketraCloud> MakeCloudClient(const TCloudServiceProcess& AService, qint32 AUser,
                                                     const QString& AToken) {
  auto c = std::make_unique<TSketraCloud>();
  c->SetBaseURL(AService.BaseURL);
  c->SetUser(AUser, QStringLiteral("用户"), AToken);
  c->SetProjectID(TCloudServiceProcess::kProject);
  return c;
}
