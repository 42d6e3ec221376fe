#include "tools/sketra-cli/RenderCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "canvas/T2DDrawPanel.h"
#include "drawing/DrawObjectModule.h"
#include "drawing/ItemBounds.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DAudioItem.h"
#include "drawing/T2DDrawContext.h"
#include "drawing/T2DLayerBase.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DShrinkItem.h"
#include "host/TOstrelSkinMgr.h"
#include "persistence/ObjectMapper.h"
#include "platform/layers/TBitmapLayer.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"
#include "records/TSketraConfigItem.h"
#include "sheets/TSketraLayer.h"
#include "tools/sketra-cli/CliIo.h"

namespace sketra::cli {
namespace {

const char* const kUsage =
    "usage: sketra-cli render --size WxH [--zoom Z] [--background FILE] --item KIND:FILE.json ... --out "
    "OUT.png\n"
    "       sketra-cli render --picture FILE --sheet ARCHIVE.zip[:COLOR] ... --out OUT.png [--zoom Z]\n"
    "       (COLOR: the sheet colour as decimal ARGB, 0xAARRGGBB or #AARRGGBB; default 0x40FF0000)";

struct TItemArg {
  int Kind = 0;
  QString File;
};

int Usage(const QString& why) {
  Err(QStringLiteral("sketra-cli render: ") + why);
  Err(QString::fromLatin1(kUsage));
  return 64;
}

// The skin icons an item gets from its sheet when it is loaded.
void GiveSkinIcons(T2DDrawObjectItem& item) {
  const QString dir = TOstrelSkinMgr::Instance().EditorImgPath();
  if (auto* picture = dynamic_cast<T2DPictureItem*>(&item)) {
    picture->MinPicFile = picture->MinBtnFile = dir + QStringLiteral("Pic-Icon.png");
    picture->SetDefSizePicFile(dir + QStringLiteral("DefSize-Icon.png"));
    picture->UpdateState();
  } else if (auto* voice = dynamic_cast<T2DAudioItem*>(&item)) {
    voice->MinPicFile = voice->MinBtnFile = dir + QStringLiteral("VoicePlay-Icon.png");
    voice->SetPlayFile(dir + QStringLiteral("Play.png"));
    voice->SetStopFile(dir + QStringLiteral("Stop.png"));
    voice->SetRecFile(dir + QStringLiteral("Rec.png"));
    voice->SetDeleteFile(dir + QStringLiteral("Delete.png"));
    voice->SetBackFile(dir + QStringLiteral("语音背景.png"));
    voice->UpdateState();
  } else if (auto* shrink = dynamic_cast<T2DShrinkItem*>(&item)) {
    shrink->MinPicFile = shrink->MinBtnFile = dir + QStringLiteral("Font-Icon.png");
    shrink->UpdateState();
  }
}

struct TSheetArg {
  QString Archive;
  TColor32 Color = 0x40FF0000u;
};

}  // namespace

bool ParseSheetColor(const QString& AText, TColor32& AColor) {
  bool ok = false;
  qulonglong v = 0;
  if (AText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = AText.mid(2).toULongLong(&ok, 16);
  else if (AText.startsWith(QLatin1Char('#')))
    v = AText.mid(1).toULongLong(&ok, 16);
  else
    v = AText.toULongLong(&ok, 10);
  if (!ok || v > 0xFFFFFFFFull) return false;
  AColor = static_cast<TColor32>(v);
  return true;
}

void SplitSheetArg(const QString& AValue, QString& AArchive, TColor32& AColor) {
  AArchive = AValue;
  const qsizetype colon = AValue.lastIndexOf(QLatin1Char(':'));
  TColor32 color = 0;
  if (colon > 0 && ParseSheetColor(AValue.mid(colon + 1), color)) {
    AArchive = AValue.left(colon);
    AColor = color;
  }
}

bool LoadPictureCopy(const QString& APicture, const QTemporaryDir& AWork, T2DDrawPanel& APanel) {
  if (!AWork.isValid()) {
    Err(QStringLiteral("cannot create a temporary folder: %1").arg(AWork.errorString()));
    return false;
  }
  if (const QString why = ReadReason(APicture); !why.isEmpty()) {
    Err(QStringLiteral("cannot read the picture %1: %2").arg(APicture, why));
    return false;
  }
  const QString copy = AWork.filePath(QStringLiteral("picture.") + QFileInfo(APicture).suffix());
  if (QFile source(APicture); !source.copy(copy)) {
    Err(QStringLiteral("cannot read the picture %1: %2").arg(APicture, source.errorString()));
    return false;
  }
  APanel.OnLoadErrorEvent = [](const QString&) {};
  if (!APanel.LoadPicture(copy)) {
    Err(QStringLiteral("%1 is not a picture of a known type").arg(APicture));
    return false;
  }
  return true;
}

namespace {

// The picture with its sheets stacked in order, each a wash, its ink and its items, as the editor
// shows them.
int RenderSheets(const QString& APicture, const std::vector<TSheetArg>& ASheets, double AZoom,
                 const QString& AOut) {
  InitializeDrawObjects();
  // A private folder for the picture's copy and each archive's media.
  QTemporaryDir work;
  T2DDrawPanel panel;
  if (!LoadPictureCopy(APicture, work, panel)) return 1;
  const int width = static_cast<int>(std::lround(panel.PictureWidth() * AZoom));
  const int height = static_cast<int>(std::lround(panel.PictureHeight() * AZoom));
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    Err(QStringLiteral("the zoomed picture would be %1 x %2 pixels").arg(width).arg(height));
    return 1;
  }
  panel.SetScale(AZoom);
  panel.SetViewSize(width, height);
  int n = 0;
  for (const TSheetArg& arg : ASheets) {
    TSketraLayer* sheet = panel.Create2DLayer(arg.Color);
    sheet->Config()->SetPaperID(++n);
    const QString folder = work.filePath(QStringLiteral("sheet%1/").arg(n));
    QDir().mkpath(folder);
    if (const QString why = ReadReason(arg.Archive); !why.isEmpty()) {
      Err(QStringLiteral("cannot read the sheet archive %1: %2").arg(arg.Archive, why));
      return 1;
    }
    sheet->LoadArchive(arg.Archive, folder);
    for (const QString& line : sheet->LoadReport()) Err(QStringLiteral("%1: %2").arg(arg.Archive, line));
  }
  // Painted as the editor's view paints it, so that the render shows what the user sees there.
  TBitmap32 canvas;
  panel.PaintView(canvas);
  if (!canvas.SaveToFile(AOut)) {
    Err(QStringLiteral("cannot write %1: %2").arg(AOut, WriteReason(AOut)));
    return 1;
  }
  return 0;
}

}  // namespace

int RunRenderCommand(const QStringList& args) {
  int width = 0, height = 0;
  double zoom = 1.0;
  QString background, out;
  std::vector<TItemArg> items;
  QString pictureFile;
  std::vector<TSheetArg> sheets;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (i + 1 >= args.size()) return Usage(QStringLiteral("%1 needs a value").arg(a));
    const QString v = args[++i];
    if (a == QLatin1String("--size")) {
      const QStringList wh = v.split(QLatin1Char('x'));
      bool okW = false, okH = false;
      if (wh.size() == 2) {
        width = wh[0].toInt(&okW);
        height = wh[1].toInt(&okH);
      }
      if (!okW || !okH || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return Usage(QStringLiteral("bad size \"%1\"").arg(v));
      }
    } else if (a == QLatin1String("--zoom")) {
      bool ok = false;
      zoom = v.toDouble(&ok);  // QString::toDouble ignores the locale: always a decimal point
      if (!ok || !(zoom > 0) || zoom > 64) return Usage(QStringLiteral("bad zoom \"%1\"").arg(v));
    } else if (a == QLatin1String("--background")) {
      background = v;
    } else if (a == QLatin1String("--picture")) {
      pictureFile = v;
    } else if (a == QLatin1String("--sheet")) {
      TSheetArg sheet;
      SplitSheetArg(v, sheet.Archive, sheet.Color);
      sheets.push_back(sheet);
    } else if (a == QLatin1String("--out")) {
      out = v;
    } else if (a == QLatin1String("--item")) {
      const qsizetype colon = v.indexOf(QLatin1Char(':'));
      bool ok = false;
      const int kind = colon > 0 ? v.left(colon).toInt(&ok) : -1;
      if (!ok || colon + 1 >= v.size()) return Usage(QStringLiteral("bad item \"%1\"").arg(v));
      items.push_back({kind, v.mid(colon + 1)});
    } else {
      return Usage(QStringLiteral("unknown option \"%1\"").arg(a));
    }
  }
  if (!pictureFile.isEmpty() || !sheets.empty()) {
    if (pictureFile.isEmpty() || out.isEmpty())
      return Usage(QStringLiteral("--picture and --out are required"));
    if (!items.empty() || !background.isEmpty())
      return Usage(QStringLiteral("--item and --background go without --picture"));
    return RenderSheets(pictureFile, sheets, zoom, out);
  }
  if (width == 0 || out.isEmpty()) return Usage(QStringLiteral("--size and --out are required"));

  InitializeDrawObjects();
  // The items' host for this run: collapsed items are placed for the zoom they are drawn at.
  T2DDrawContext context;
  context.SetScale(static_cast<float>(zoom));
  T2DLayerBase host;
  host.SetDrawContext(&context);
  TLayerCollection view;
  TBitmapLayer picture;
  if (!background.isEmpty()) {
    if (!picture.Bitmap().LoadFromFile(background)) {
      const QString why = ReadReason(background);
      Err(QStringLiteral("cannot read the background picture %1: %2")
              .arg(background, why.isEmpty() ? QStringLiteral("not a picture of a known type") : why));
      return 1;
    }
    picture.SetLayerCollection(&view);
    picture.SetScaled(true);
    picture.SetLocation({0, 0, static_cast<TFloat>(picture.Bitmap().Width()),
                         static_cast<TFloat>(picture.Bitmap().Height())});
    view.SetViewport(width, height, picture.Bitmap().Width(), picture.Bitmap().Height(), zoom);
  } else {
    view.SetMapping({zoom, zoom, 0, 0});
  }

  std::vector<std::unique_ptr<T2DDrawObjectItem>> loaded;
  for (const TItemArg& arg : items) {
    std::unique_ptr<T2DDrawObjectItem> item =
        arg.Kind >= 0 && arg.Kind < 18 ? CreateDrawObjectItem(static_cast<T2DDrawStyte>(arg.Kind), &view)
                                       : nullptr;
    if (!item) {
      Err(QStringLiteral("kind %1 is not a vector item this tool can draw").arg(arg.Kind));
      return 1;
    }
    item->SetHost(&host);
    try {
      if (const QString why = ReadReason(arg.File); !why.isEmpty()) {
        Err(QStringLiteral("cannot read %1 as item kind %2: %3")
                .arg(arg.File, QString::number(arg.Kind), why));
        return 1;
      }
      if (!item->LoadFormFile(arg.File)) {
        Err(QStringLiteral("cannot read %1 as item kind %2: not a JSON object")
                .arg(arg.File, QString::number(arg.Kind)));
        return 1;
      }
      if (const QString field = sketra::drawing::ItemOutOfBounds(*item); !field.isEmpty()) {
        Err(QStringLiteral("%1: item outside the drawable range (%2)").arg(arg.File, field));
        return 1;
      }
      // A picture names its image file beside the item file, as in a sheet archive.
      if (auto* p = dynamic_cast<T2DPictureItem*>(item.get());
          p && p->DefaultWidth() == 0 && !p->FileName().isEmpty()) {
        const QString beside = QFileInfo(arg.File).dir().filePath(p->FileName());
        if (QFileInfo(beside).isFile()) p->SetFileName(beside);
      }
      // So does a voice note its sound; only a bare name is looked for there.
      if (auto* v = dynamic_cast<T2DAudioItem*>(item.get()); v && v->Stream().isEmpty() &&
                                                             !v->FileName().isEmpty() &&
                                                             !v->FileName().contains(QLatin1Char('/'))) {
        const QString beside = QFileInfo(arg.File).dir().filePath(v->FileName());
        if (QFileInfo(beside).isFile()) v->SetFileName(beside);
      }
      GiveSkinIcons(*item);
    } catch (const EJsonToObjectError& e) {
      Err(QStringLiteral("%1: %2: %3").arg(arg.File, QString::fromUtf8(e.what()), e.Detail()));
      return 1;
    } catch (const std::exception& e) {
      Err(QStringLiteral("%1: %2").arg(arg.File, QString::fromUtf8(e.what())));
      return 1;
    }
    item->UpdateorigValue();
    if (auto* affine = dynamic_cast<T2DAffineItem*>(item.get())) affine->SetTransformation();
    loaded.push_back(std::move(item));
  }

  TBitmap32 canvas(width, height);
  canvas.Clear(0xFFFFFFFFu);
  view.Paint(canvas);
  if (!canvas.SaveToFile(out)) {
    Err(QStringLiteral("cannot write %1: %2").arg(out, WriteReason(out)));
    return 1;
  }
  return 0;
}

}  // namespace sketra::cli
