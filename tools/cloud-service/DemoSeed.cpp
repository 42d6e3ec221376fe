#include "tools/cloud-service/DemoSeed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include "tools/cloud-service/TServiceDb.h"

QImage MakeFloorPlanPicture(int AWidth, int AHeight) {
  QImage img(AWidth, AHeight, QImage::Format_RGB32);
  img.fill(QColor(250, 250, 246));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(222, 228, 236), 1));
  for (int x = 0; x < AWidth; x += 40) p.drawLine(x, 0, x, AHeight);
  for (int y = 0; y < AHeight; y += 40) p.drawLine(0, y, AWidth, y);

  const double m = 0.08;
  const QRectF outer(AWidth * m, AHeight * m, AWidth * (1 - 2 * m), AHeight * (1 - 2 * m));
  const double wall = qMax(4.0, AWidth / 120.0);
  p.setPen(QPen(QColor(40, 40, 40), wall, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  p.drawRect(outer);
  // Inner walls: a corridor across, rooms above and below it.
  const double cy1 = outer.top() + outer.height() * 0.45;
  const double cy2 = outer.top() + outer.height() * 0.58;
  p.setPen(QPen(QColor(60, 60, 60), wall * 0.6));
  p.drawLine(QPointF(outer.left(), cy1), QPointF(outer.right(), cy1));
  p.drawLine(QPointF(outer.left(), cy2), QPointF(outer.right(), cy2));
  const double xs[] = {0.3, 0.55, 0.78};
  for (double f : xs) {
    const double x = outer.left() + outer.width() * f;
    p.drawLine(QPointF(x, outer.top()), QPointF(x, cy1));
    p.drawLine(QPointF(x + outer.width() * 0.05, cy2), QPointF(x + outer.width() * 0.05, outer.bottom()));
  }
  // Doors: gaps with a swing arc into each room.
  p.setPen(QPen(QColor(90, 90, 90), 2));
  const double door = outer.width() * 0.05;
  double lefts[] = {outer.left(), outer.left() + outer.width() * 0.3, outer.left() + outer.width() * 0.55,
                    outer.left() + outer.width() * 0.78};
  for (double l : lefts) {
    const double x = l + outer.width() * 0.06;
    p.fillRect(QRectF(x, cy1 - wall, door, wall * 2), img.pixelColor(1, 1));
    p.drawLine(QPointF(x, cy1), QPointF(x, cy1 - door));
    p.drawArc(QRectF(x - door, cy1 - door, door * 2, door * 2), 0, 90 * 16);
  }
  // Windows on the outer walls.
  p.setPen(QPen(QColor(70, 130, 200), wall * 0.5));
  for (int i = 0; i < 6; ++i) {
    const double x = outer.left() + outer.width() * (0.06 + i * 0.16);
    p.drawLine(QPointF(x, outer.top()), QPointF(x + outer.width() * 0.07, outer.top()));
    p.drawLine(QPointF(x, outer.bottom()), QPointF(x + outer.width() * 0.07, outer.bottom()));
  }
  // A stair in the corridor's end.
  p.setPen(QPen(QColor(120, 120, 120), 1.5));
  const QRectF stair(outer.right() - outer.width() * 0.1, cy1, outer.width() * 0.1, cy2 - cy1);
  for (int i = 1; i < 8; ++i) {
    const double x = stair.left() + stair.width() * i / 8;
    p.drawLine(QPointF(x, stair.top()), QPointF(x, stair.bottom()));
  }
  return img;
}

bool WritePrivateFile(const QString& AFileName, const QByteArray& AText, QString* AError) {
  const QByteArray name = QFile::encodeName(AFileName);
  ::unlink(name.constData());
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *AError = QStringLiteral("%1 cannot be written").arg(AFileName);
    return false;
  }
  const bool written = ::write(fd, AText.constData(), static_cast<size_t>(AText.size())) == AText.size();
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    *AError = QStringLiteral("%1 cannot be written").arg(AFileName);
    return false;
  }
  return true;
}

bool StorePicture(const QString& AStoreFolder, const QString& ASourceFile, QString* AName, QString* AType,
                  QString* AMD5, QString* AError) {
  QFile src(ASourceFile);
  if (!src.open(QIODevice::ReadOnly)) {
    *AError = QStringLiteral("%1 cannot be read").arg(ASourceFile);
    return false;
  }
  const QByteArray bytes = src.readAll();
  QString type = QFileInfo(ASourceFile).suffix().toLower();
  type.removeIf([](QChar c) { return !(c.unicode() < 128 && c.isLetterOrNumber()); });
  if (type.isEmpty()) type = QStringLiteral("png");
  TServiceDb::MakeStoreFolder(AStoreFolder);
  *AName = TServiceDb::RandomHex(16) + QLatin1Char('.') + type;
  QFile out(QDir(AStoreFolder).filePath(*AName));
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
    *AError = QStringLiteral("%1 cannot be written").arg(out.fileName());
    return false;
  }
  *AType = type;
  *AMD5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
  return true;
}

bool SeedDemo(TServiceDb& ADb, const QString& AStoreFolder, const QString& ASecretsFolder, QString* AReport,
              QString* AError) {
  const QByteArray secrets = QFile::encodeName(ASecretsFolder);
  if (::mkdir(secrets.constData(), 0700) != 0 && errno != EEXIST) {
    *AError = QStringLiteral("%1 cannot be made").arg(ASecretsFolder);
    return false;
  }
  ::chmod(secrets.constData(), 0700);
  if (ADb.FindUser(QStringLiteral("alice"))) {
    *AError = QStringLiteral("the demo is already in this database");
    return false;
  }
  // A random password for the demo users, kept only in a private file.
  const QString password = TServiceDb::RandomHex(12);
  const qint32 alice = ADb.AddUser(QStringLiteral("alice"), QStringLiteral("张工"), password);
  const qint32 bob = ADb.AddUser(QStringLiteral("bob"), QStringLiteral("李工"), password);
  const qint32 group = ADb.AddGroup(QStringLiteral("示例设计组"), alice);
  ADb.AddMember(group, bob);

  const QString picture = QDir(ASecretsFolder).filePath(QStringLiteral("floor-plan.png"));
  if (!MakeFloorPlanPicture(1600, 1000).save(picture, "PNG")) {
    *AError = QStringLiteral("the demo picture cannot be written");
    return false;
  }
  QString name, type, md5;
  if (!StorePicture(AStoreFolder, picture, &name, &type, &md5, AError)) return false;
  QFile::remove(picture);
  const qint32 project = ADb.AddProject(QStringLiteral("示例楼层平面"), group, alice, name, type, md5);
  // The chooser's yellow and blue papers: translucent, so the plan shows through them.
  const qint32 sheet1 =
      ADb.AddSheet(project, QStringLiteral("结构批注"), QStringLiteral("1273818282"), alice);
  const qint32 sheet2 = ADb.AddSheet(project, QStringLiteral("水电批注"), QStringLiteral("1263839980"), bob);

  const QDir dir(ASecretsFolder);
  if (!WritePrivateFile(dir.filePath(QStringLiteral("alice.token")), ADb.IssueToken(alice).toLatin1(),
                        AError) ||
      !WritePrivateFile(dir.filePath(QStringLiteral("bob.token")), ADb.IssueToken(bob).toLatin1(), AError) ||
      !WritePrivateFile(dir.filePath(QStringLiteral("demo.password")), password.toLatin1(), AError)) {
    return false;
  }
  *AReport = QStringLiteral(
                 "demo: user alice (id %1, 张工, group manager), user bob (id %2, 李工)\n"
                 "demo: project %3 \"示例楼层平面\" with sheets %4 (by alice) and %5 (by bob)\n"
                 "demo: tokens and password in %6 (files readable by you only)\n")
                 .arg(alice)
                 .arg(bob)
                 .arg(project)
                 .arg(sheet1)
                 .arg(sheet2)
                 .arg(QDir(ASecretsFolder).absolutePath());
  return true;
}
