#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

// Stands where the desktop's default image program would be: registered as the URL handler for
// local files, it is what QDesktopServices::openUrl reaches for a picture.
class TDesktopImageProgram : public QObject {
  Q_OBJECT

 public:
  std::function<void(const QUrl&)> OnOpen;

 public slots:
  void Open(const QUrl& AUrl) {
    if (OnOpen) OnOpen(AUrl);
  }
};
