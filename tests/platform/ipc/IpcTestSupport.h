#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// Runs the event loop until ACondition holds. The limit only keeps a broken build from hanging the
// suite; no test depends on how fast anything is.
inline bool WaitUntil(const std::function<bool()>& ACondition, int ALimitMs = 30000) {
  QDeadlineTimer deadline(ALimitMs);
  while (!ACondition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

// Collects the log lines of a test; restores the previous handler when it goes.
class TLogCapture {
 public:
  TLogCapture() {
    Lines().clear();
    FPrevious = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { Lines() << text; });
  }
  ~TLogCapture() { qInstallMessageHandler(FPrevious); }
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;

  static QStringList& Lines() {
    static QStringList lines;
    return lines;
  }
  int Count(const QString& APart) const { return static_cast<int>(Lines().filter(APart).size()); }

 private:
  QtMessageHandler FPrevious = nullptr;
};

// The six names the host and the editor register.
inline const QStringList& HostMessageNames() {
  static const QStringList names = {
      QStringLiteral("TOstrel#AppCloseMessage"),        QStringLiteral("TOstrel#AppActiveMessage"),
      QStringLiteral("TOstrel#AppLoginMessage"),        QStringLiteral("TOstrel#DeleteProjectMessage"),
      QStringLiteral("TOstrel#AddProjectPaperMessage"), QStringLiteral("TOstrel#UpdateProjectPaperMessage")};
  return names;
}
