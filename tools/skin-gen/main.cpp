// Builds the skin's pictures and cursors from their SVG sources, as listed in a manifest:
//   png <output> <source.svg> <width> <height> [normal|disabled|hot]
//   cur <output> <source.svg> <size> <hot-x> <hot-y>
// Every picture is written at its size and at twice its size ("name@2x.png") for high-density
// screens; every cursor holds both sizes. Output paths are relative to the output folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

#include "uikit/XGCursorFile.h"

namespace {
QImage Render(QSvgRenderer& svg, int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  svg.render(&p, QRectF(0, 0, w, h));
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

// Disabled look: grey, lighter, partly transparent.
void MakeDisabled(QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = line[x];
      const int g = qGray(c);
      const int l = 150 + g * 90 / 255;
      line[x] = qRgba(l, l, l, qAlpha(c) * 7 / 10);
    }
  }
}

// Hot look: the dark neutral strokes take the skin's accent blue.
void MakeHot(QImage& img) {
  const QColor accent(0x0E, 0x8F, 0xD0);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = line[x];
      const int mx = std::max({qRed(c), qGreen(c), qBlue(c)}), mn = std::min({qRed(c), qGreen(c), qBlue(c)});
      if (mx - mn > 40) continue;  // keep coloured parts
      const double t = 1.0 - qGray(c) / 255.0;
      auto mix = [t](int a, int b) { return int(a * (1 - t) + b * t); };
      line[x] = qRgba(mix(qRed(c), accent.red()), mix(qGreen(c), accent.green()),
                      mix(qBlue(c), accent.blue()), qAlpha(c));
    }
  }
}

bool EnsureDir(const QString& file) {
  return QDir().mkpath(QFileInfo(file).absolutePath());
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: skin-gen MANIFEST SOURCE-DIR OUTPUT-DIR\n");
    return 2;
  }
  const QString manifest = QString::fromLocal8Bit(argv[1]);
  const QDir src(QString::fromLocal8Bit(argv[2])), out(QString::fromLocal8Bit(argv[3]));
  QFile mf(manifest);
  if (!mf.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "skin-gen: cannot read %s\n", argv[1]);
    return 1;
  }
  QTextStream ts(&mf);
  ts.setEncoding(QStringConverter::Utf8);
  int lineNo = 0, errors = 0, written = 0;
  while (!ts.atEnd()) {
    const QString line = ts.readLine().trimmed();
    ++lineNo;
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")));
    auto fail = [&](const char* what) {
      std::fprintf(stderr, "%s:%d: %s\n", argv[1], lineNo, what);
      ++errors;
    };
    if (f.size() < 5) {
      fail("too few fields");
      continue;
    }
    QSvgRenderer svg(src.filePath(f[2]));
    if (!svg.isValid()) {
      fail("cannot load the SVG source");
      continue;
    }
    const QString target = out.filePath(f[1]);
    EnsureDir(target);
    if (f[0] == QLatin1String("png")) {
      const int w = f[3].toInt(), h = f[4].toInt();
      const QString variant = f.size() > 5 ? f[5] : QStringLiteral("normal");
      for (int scale : {1, 2}) {
        QImage img = Render(svg, w * scale, h * scale);
        if (variant == QLatin1String("disabled")) MakeDisabled(img);
        if (variant == QLatin1String("hot")) MakeHot(img);
        QString name = target;
        if (scale == 2) name = target.left(target.size() - 4) + QStringLiteral("@2x.png");
        if (!img.save(name, "PNG")) fail("cannot write the picture");
        ++written;
      }
    } else if (f[0] == QLatin1String("cur") && f.size() >= 6) {
      const int s = f[3].toInt();
      const QPoint hot(f[4].toInt(), f[5].toInt());
      std::vector<TXGCursorImage> imgs{{Render(svg, s, s), hot}, {Render(svg, 2 * s, 2 * s), hot * 2}};
      if (!XGWriteCurFile(target, imgs)) fail("cannot write the cursor");
      ++written;
    } else {
      fail("unknown entry");
    }
  }
  std::printf("skin-gen: %d files written\n", written);
  return errors ? 1 : 0;
}
