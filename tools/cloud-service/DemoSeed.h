#pragma once

#include <QImage>
#include <QString>

class TServiceDb;

// A floor-plan-like picture: outer walls, rooms, doors and windows on a light grid.
QImage MakeFloorPlanPicture(int AWidth, int AHeight);

// Copies a picture into the store under a name of the store's own; returns that name and its digest.
bool StorePicture(const QString& AStoreFolder, const QString& ASourceFile, QString* AName, QString* AType,
                  QString* AMD5, QString* AError);

// Writes AText into a new file readable by its owner only (0600), replacing any old one.
bool WritePrivateFile(const QString& AFileName, const QByteArray& AText, QString* AError);

// Two users, their group, one project with a generated base picture and one sheet by each user. The
// tokens of both users and the demo password go into 0600 files in ASecretsFolder (made 0700).
bool SeedDemo(TServiceDb& ADb, const QString& AStoreFolder, const QString& ASecretsFolder, QString* AReport,
              QString* AError);
