#include "FuzzSupport.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "cloud/CloudClasses.h"
#include "drawing/DrawObjectModule.h"
#include "platform/raster/TBitmap32.h"
#include "records/RecordClasses.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TInkLayer.h"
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

TLoadedSheet LoadSheetArchive(const QString& AArchive, const QString& AProjectFolder, int AWidth, int AHeight,
                              const QString& ASaveAs) {
  TFuzzSheetHost host(AProjectFolder, AWidth, AHeight);
  TLoadedSheet loaded;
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
    loaded.Report = sheet.LoadReport();
    loaded.Items = sheet.DrawObjectList().Count();
    for (int i = 0; i < sheet.LineLayerCount(); ++i)
      if (sheet.LineLayer(i) != nullptr && sheet.LineLayer(i)->AnyInk()) ++loaded.InkedTiles;
    if (!ASaveAs.isEmpty()) loaded.Saved = sheet.WriteArchive(ASaveAs);
  }
  return loaded;
}

}  // namespace sketra::fuzz
