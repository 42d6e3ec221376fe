#pragma once

// What every harness shares: a headless Qt application, a private folder per run and a sheet host
// that stands in for the draw panel. The same harness sources build as libFuzzer targets (clang) and
// as plain replay programs that run a corpus through them (any compiler).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/layers/TLayerCollection.h"
#include "sheets/TSheetHostIntf.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace sketra::fuzz {

// Makes the process's QGuiApplication (offscreen unless QT_QPA_PLATFORM says otherwise) and registers
// every class the mapping reads. Safe to call more than once.
void InitHarness(int* argc, char*** argv);

inline QByteArray Bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The smallest host a sheet lives with: a 300 x 200 picture at 100 % in a project folder, nobody's
// editor, no cloud.
class TFuzzSheetHost : public TSheetHostIntf {
 public:
  TFuzzSheetHost(QString AFolder, int AWidth = 300, int AHeight = 200)
      : FFolder(std::move(AFolder)), FWidth(AWidth), FHeight(AHeight) {}

  TLayerCollection& Layers() override { return FLayers; }
  int PictureWidth() const override { return FWidth; }
  int PictureHeight() const override { return FHeight; }
  double Scale() const override { return 1; }
  TFloatRect PictureViewRect() const override {
    return TFloatRect{0, 0, static_cast<TFloat>(FWidth), static_cast<TFloat>(FHeight)};
  }
  QPointF ControlToBitmap(int X, int Y) const override { return QPointF(X, Y); }
  T2DDrawStyte DrawStyte() const override { return DS_Move; }
  int EraserRadius() const override { return FEraser; }
  void SetEraserRadius(int AValue) override { FEraser = AValue; }
  TTextEditorIntf* Editor() const override { return nullptr; }
  qint32 MyOstrelID() const override { return 7; }
  qint32 ProjectID() const override { return 42; }
  QString ProjectPath() const override { return FFolder; }
  TSheetCloudIntf* Cloud() const override { return nullptr; }
  bool Inited() const override { return false; }
  T2DDrawObjectItem* CurDrawObject() const override { return nullptr; }
  void RepaintView() override {}
  void SheetItemAdded(TSketraLayer&, T2DDrawObjectItem*) override {}
  void SheetItemChanged(TSketraLayer&, T2DDrawObjectItem*) override {}
  void SheetItemRemoved(TSketraLayer&, T2DDrawObjectItem*) override {}
  void SheetItemDeleted(TSketraLayer&, T2DDrawObjectItem*) override {}
  void SheetItemsFreeing(TSketraLayer&) override {}
  void SheetVisibilityChanged(TSketraLayer&) override {}
  void SheetItemStarted(TSketraLayer&, T2DDrawObjectItem*, int, int) override {}
  void SheetItemPasted(TSketraLayer&, T2DDrawObjectItem*, TFloatPoint&) override {}
  T2DDrawObjectItem* PasteControl(T2DControlStyte) override { return nullptr; }

 private:
  TLayerCollection FLayers;
  QString FFolder;
  int FWidth;
  int FHeight;
  int FEraser = 10;
};

// What a sheet made of an archive.
struct TLoadedSheet {
  QStringList Report;  // what the load skipped or failed on
  int Items = 0;
  int InkedTiles = 0;
  bool Saved = false;  // written again, when asked
};

// Loads AArchive (a file inside AProjectFolder, which ends with a separator) into a new sheet of a
// picture of the given size (tiles of 128 pixels) with a plain host, as an editor opens a sheet from
// the project folder, and paints the sheet's layers into a bitmap of the picture's size. With
// ASaveAs, the sheet then writes its archive there, as it does when the user saves.
TLoadedSheet LoadSheetArchive(const QString& AArchive, const QString& AProjectFolder, int AWidth = 300,
                              int AHeight = 200, const QString& ASaveAs = QString());

}  // namespace sketra::fuzz
