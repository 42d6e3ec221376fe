// A window that drags files as another program would: a press inside it and a move start a drag
// that carries the files named on the command line, so a journey can drop them on the editor.
// Usage: e2e-drag-source FILE...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class TDragSource : public QWidget {
 public:
  explicit TDragSource(QList<QUrl> AUrls) : FUrls(std::move(AUrls)) {
    setWindowTitle(QStringLiteral("e2e-drag-source"));
    resize(160, 100);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { FPressed = e->button() == Qt::LeftButton; }
  void mouseMoveEvent(QMouseEvent*) override {
    if (!FPressed) return;
    FPressed = false;
    auto* data = new QMimeData;
    data->setUrls(FUrls);
    QDrag drag(this);
    drag.setMimeData(data);
    const Qt::DropAction action = drag.exec(Qt::CopyAction);
    // What the target answered, for the journey's log.
    qInfo("drop %s", action == Qt::CopyAction ? "accepted" : "refused");
  }

 private:
  QList<QUrl> FUrls;
  bool FPressed = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  TDragSource source(urls);
  source.move(1100, 700);
  source.show();
  return app.exec();
}
