#include "tools/sketra-cli/RenderCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <memory>
#include <stdexcept>
#include <vector>

#include "drawing/DrawObjectModule.h"
#include "drawing/T2DAffineItem.h"
#include "drawing/T2DPictureItem.h"
#include "drawing/T2DShrinkItem.h"
#include "host/TOstrelSkinMgr.h"
#include "persistence/ObjectMapper.h"
#include "platform/layers/TBitmapLayer.h"
#include "platform/layers/TLayerCollection.h"
#include "platform/raster/TBitmap32.h"
#include "tools/sketra-cli/CliIo.h"

namespace sketra::cli {
namespace {

const char* const kUsage =
    "usage: sketra-cli render --size WxH [--zoom Z] [--background FILE] --item KIND:FILE.json ... --out "
    "OUT.png";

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
  } else if (auto* shrink = dynamic_cast<T2DShrinkItem*>(&item)) {
    shrink->MinPicFile = shrink->MinBtnFile = dir + QStringLiteral("Font-Icon.png");
    shrink->UpdateState();
  }
}

}  // namespace

int RunRenderCommand(const QStringList& args) {
  int width = 0, height = 0;
  double zoom = 1.0;
  QString background, out;
  std::vector<TItemArg> items;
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
  if (width == 0 || out.isEmpty()) return Usage(QStringLiteral("--size and --out are required"));

  InitializeDrawObjects();
  CurrentScale = static_cast<float>(zoom);
  TLayerCollection view;
  TBitmapLayer picture;
  if (!background.isEmpty()) {
    if (!picture.Bitmap().LoadFromFile(background)) {
      Err(QStringLiteral("cannot read the background picture %1").arg(background));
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
    try {
      if (!QFileInfo(arg.File).isFile() || !item->LoadFormFile(arg.File)) {
        Err(QStringLiteral("cannot read %1 as item kind %2").arg(arg.File).arg(arg.Kind));
        return 1;
      }
      // A picture names its image file beside the item file, as in a sheet archive.
      if (auto* p = dynamic_cast<T2DPictureItem*>(item.get());
          p && p->DefaultWidth() == 0 && !p->FileName().isEmpty()) {
        const QString beside = QFileInfo(arg.File).dir().filePath(p->FileName());
        if (QFileInfo(beside).isFile()) p->SetFileName(beside);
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
    Err(QStringLiteral("cannot write %1").arg(out));
    return 1;
  }
  return 0;
}

}  // namespace sketra::cli
