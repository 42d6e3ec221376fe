#pragma once

#include <QString>
#include <QtGlobal>

// How long the cloud client waits and how much it takes, per kind of exchange. A service that
// trickles, sends without end or inflates its answers ends the exchange with a failure within these.
struct TCloudLimits {
  // Milliseconds to wait for a connection, and the longest stretch an exchange may move less than
  // the transport's low speed (a server that stalls or trickles).
  int ConnectMs = 15000;
  int StallMs = 30000;
  // A request for a record (the project, a sheet, create, rename, delete, the upload's steps 1 and
  // 3) ends within this, whatever the server does; rename and delete make the window wait at most
  // this long.
  int RecordDeadlineMs = 30000;
  // A file's download or upload ends within TransferDeadlineMs plus one second for every
  // TransferBytesPerSecond bytes it moved: a large file has its time, a trickle does not.
  int TransferDeadlineMs = 30000;
  qint64 TransferBytesPerSecond = 16 * 1024;
  // The longest answers taken. A record is a few kilobytes (a project of ten thousand sheets is
  // about 3 MB). The base file is a picture: the decoder takes at most 256 MB of pixels, and twice that
  // leaves room for any file format it reads, uncompressed ones included. A sheet archive holds at most 1 GiB
  // once extracted, in at most 200 000 entries: its own headers add less than 64 MiB.
  qint64 MaxRecordBytes = 8LL * 1024 * 1024;
  qint64 MaxBaseFileBytes = 512LL * 1024 * 1024;
  qint64 MaxArchiveBytes = 1024LL * 1024 * 1024 + 64LL * 1024 * 1024;

  // The defaults, with the values named in $SKETRA_TEST_CLOUD_LIMITS in their place: comma-separated
  // name=value pairs with the field names above ("RecordDeadlineMs=1500,MaxArchiveBytes=4096"). Only
  // tests set it, to see the limits act without waiting for them.
  static TCloudLimits FromEnvironment();
  // The same, from such a text; names it does not know and values that are not positive are passed over.
  static TCloudLimits FromText(const QString& AText);
};
