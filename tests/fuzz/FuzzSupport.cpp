#include "FuzzSupport.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "cloud/CloudClasses.h"
#include "drawing/DrawObjectModule.h"
#include "platform/raster/TBitmap32.h"
#include "records/RecordClasses.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"

namespace sketra::fuzz {

namespace {

// A sheet logs every refusal; millions of inputs would spend their time writing them. Only fatal
// messages (a harness's own checks) are shown, and they end the run as libFuzzer expects.
void QuietMessages(QtMsgType AType, const QMessageLogContext&, const QString& AMessage) {
  if (AType != QtFatalMsg) return;
  std::fprintf(stderr, "%s\n", qPrintable(AMessage));
  std::abort();
}

}  // namespace

void InitHarness(int* argc, char*** argv) {
  static QGuiApplication* app = nullptr;
  if (app != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SKETRA_FUZZ_VERBOSE")) qInstallMessageHandler(QuietMessages);
  // Held for the life of the process: the harness runs until the fuzzer exits.
  app = new QGuiApplication(*argc, *argv);
  RegisterRecordClasses();
  RegisterCloudClasses();
  InitializeDrawObjects();
  // Tiles of 128 pixels: the 300 x 200 picture has 3 x 2 of them.
  LineTileSize = 128;
}

QStringList LoadSheetArchive(const QString& AArchive, const QString& AProjectFolder, int AWidth,
                             int AHeight) {
  TFuzzSheetHost host(AProjectFolder, AWidth, AHeight);
  QStringList report;
  {
    // The sheet goes before its host.
    TSketraLayer sheet;
    sheet.Config()->SetPaperID(1);
    sheet.Config()->SetCreatorOstrelID(7);
    sheet.BindDrawPanel(&host);
    sheet.LoadArchive(AArchive, AProjectFolder);
    TBitmap32 view(AWidth, AHeight);
    view.Clear(0xFFFFFFFFu);
    host.Layers().Paint(view);
    report = sheet.LoadReport();
  }
  return report;
}

}  // namespace sketra::fuzz
