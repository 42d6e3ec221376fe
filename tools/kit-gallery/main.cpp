// A window of every control of the skinned kit in its states, a title form, a small dialog, a dialog
// form, the microphone dialog, a popup menu with a sub-menu and a list of 1 000 rows with its scroll
// bar, the editor's message, input, sheet colour, pen style and eraser windows and its start button, all
// with the skin.
//   kit-gallery                    show them
//   kit-gallery --screenshot DIR   write one PNG per page into DIR and quit
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "editor/TStartButton.h"
#include "editor/TVclInputBoxForm.h"
#include "editor/TVclMessageDlgForm.h"
#include "editor/TfrmEraserSize.h"
#include "editor/TfrmSetPaperColor.h"
#include "editor/TfrmSetPenStyte.h"
#include "host/TOstrelSkinMgr.h"
#include "sheets/TSketraLayer.h"
#include "uikit/TDxShadow.h"
#include "uikit/TFormShadow.h"
#include "uikit/TVclDialogForm.h"
#include "uikit/TVclMinDlgForm.h"
#include "uikit/TVclTitleForm.h"
#include "uikit/TXGBitBtn.h"
#include "uikit/TXGCheckBox.h"
#include "uikit/TXGColorButton.h"
#include "uikit/TXGEdit.h"
#include "uikit/TXGGroupBox.h"
#include "uikit/TXGImageButton.h"
#include "uikit/TXGListBox.h"
#include "uikit/TXGMenuPopWindow.h"
#include "uikit/TXGPanel.h"
#include "uikit/TXGPopupMenu.h"
#include "uikit/TXGScrollBar.h"
#include "uikit/TXGSkinLine.h"
#include "uikit/TXGTitleControl.h"
#include "uikit/TXGToolButton.h"
#include "uikit/XGCursorFile.h"
#include "uikit/XGFonts.h"
#include "voice/TFastVoice.h"
#include "voice/ui/TFrmMicSetting.h"

namespace {
QString Img(const QString& name) {
  return TOstrelSkinMgr::Instance().EditorImgPath() + name;
}

void Hover(QWidget* w) {
  QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(w, &e);
}

QLabel* Caption(QWidget* parent, const QString& text, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setFont(XGUiFont(12));
  l->move(x, y);
  l->adjustSize();
  return l;
}

TXGToolButton* ToolButton(QWidget* parent, const QString& name, int x, int y, const QColor& bar) {
  auto* b = new TXGToolButton(parent);
  b->setGeometry(x, y, 30, 30);
  b->SetColor(bar);
  b->SetShowFrame(false);
  b->SetHotFrameColor(XGColor(0xB2A185));
  b->SetIsHotBkColor(true);
  b->SetHotBkColor(XGColor(0xE1D4BB));
  b->SetIsDownFrame(true);
  b->SetDisabledFrameColor(bar);
  b->SetDisabledBGColor(bar);
  b->SetDefaultIcon(XGLoadPicture(Img(name + ".png")));
  b->SetHotIcon(XGLoadPicture(Img(name + ".png")));
  b->SetDisabledIcon(XGLoadPicture(Img(name + "_F.png")));
  b->setToolTip(name);
  return b;
}

// The controls page: buttons, inputs and a list with its bar, each group in a group box.
QWidget* BuildControls(TXGPopupMenu* menu) {
  auto* page = new TXGPanel;
  page->SetColor(XGColor(0xF5F5F5));
  page->SetShowFrame(false);
  page->resize(900, 520);

  auto* tools = new TXGGroupBox(page);
  tools->SetCaption(QStringLiteral("工具按钮 (normal, hot, down, disabled)"));
  tools->setGeometry(10, 10, 420, 250);
  tools->SetColor(XGColor(0xF5F5F5));
  const char* names[] = {"Hand",      "Move",      "Pencil",           "Line",     "Arrow",
                         "Eraser",    "Rectangle", "RoundedRectangle", "CloudBox", "Circular",
                         "ColorFont", "Voice",     "Picture"};
  int i = 0, x = 10;
  for (const char* n : names) {
    if (i == 7) x = 10;
    auto* b = ToolButton(tools, n, x, 30 + (i / 7) * 34, XGColor(0xF5F5F5));
    x += i == 2 ? 46 : 34;
    if (i == 1) b->SetIsDown(true);
    if (i == 2) {
      b->SetIsDropDown(true);
      b->resize(42, 30);
      b->DropMenu = menu;
    }
    if (i == 4) Hover(b);
    if (i == 11) b->setEnabled(false);
    ++i;
  }
  // Colour swatches and thickness buttons.
  const QColor colors[] = {Qt::black, Qt::white, Qt::red, Qt::yellow, Qt::blue, QColor(0, 0x75, 0)};
  for (int c = 0; c < 6; ++c) {
    auto* cb = new TXGColorButton(tools);
    cb->setGeometry(10 + c * 24, 110, 20, 20);
    cb->SetColor(colors[c]);
    if (c == 2) cb->SetIsDown(true);
    if (c == 5) cb->setEnabled(false);
  }
  auto* line = new TXGSkinLine(tools);
  line->setGeometry(160, 108, 4, 24);
  line->SetColor(XGColor(0xD3CDC8));
  auto* hline = new TXGSkinLine(tools);
  hline->SetDirection(tdHorizontal);
  hline->setGeometry(10, 138, 400, 4);
  hline->SetColor(XGColor(0xD3CDC8));
  for (int t = 0; t < 3; ++t) {
    auto* tb = new TXGToolButton(tools);
    tb->setGeometry(175 + t * 70, 106, 64, 28);
    tb->SetColor(XGColor(0xF5F5F5));
    tb->SetShowFrame(t == 1);
    tb->SetIsDown(t == 1);
    tb->SetIsDownFrame(true);
    const int width = t == 0 ? 1 : (t == 1 ? 3 : 6);
    tb->OnCustomDraw = [width](QWidget* w, QPainter& p) {
      p.setPen(QPen(QColor(0x40, 0x40, 0x40), width));
      p.drawLine(10, w->height() / 2, w->width() - 10, w->height() / 2);
    };
  }
  // Caption buttons on the caption colour.
  auto* capBar = new TXGPanel(tools);
  capBar->setGeometry(10, 150, 400, 36);
  capBar->SetColor(XGColor(0xE8A900));
  capBar->SetShowFrame(false);
  int k = 0;
  for (const char* n : {"Paper", "Save", "Undo", "Back"}) {
    auto* b = ToolButton(capBar, n, 4 + k * 34, 3, XGColor(0xE8A900));
    b->SetHotBkColor(XGColor(0xE6B840));
    b->SetHotFrameColor(XGColor(0xE6B840));
    if (k == 1) Hover(b);
    if (k == 3) b->setEnabled(false);
    ++k;
  }
  auto* title = new TXGTitleControl(capBar);
  title->SetColor(XGColor(0xE8A900));
  title->SetButtonTypes(sbClose | sbMax | sbMin | sbReport);
  title->SetIconPath(TOstrelSkinMgr::Instance().FormWhitePath());
  title->SetHotPath(TOstrelSkinMgr::Instance().FormWhitePath());
  title->move(400 - title->width(), 0);
  Hover(title->Button(sbClose));
  // Tool button with caption and drop part, image buttons, focus button.
  auto* cap = new TXGToolButton(tools);
  cap->setGeometry(10, 196, 96, 26);
  cap->SetIsShowCaption(true);
  cap->SetCaption(QStringLiteral("100%"));
  cap->SetIsDropDown(true);
  cap->SetDefaultIcon(XGLoadPicture(Img("Picture.png")));
  cap->SetTextOffSet(4);
  auto* ib = new TXGButton(tools);
  ib->setGeometry(114, 196, 96, 26);
  ib->SetCaption(QStringLiteral("新建"));
  ib->SetIconCenter(true);
  ib->SetDefaultIcon(XGLoadPicture(Img("Pencil.png")));
  ib->SetIsDropDown(true);
  ib->DropMenu = menu;
  auto* ib2 = new TXGButton(tools);
  ib2->setGeometry(218, 196, 90, 26);
  ib2->SetCaption(QStringLiteral("悬停"));
  Hover(ib2);
  auto* ib3 = new TXGButton(tools);
  ib3->setGeometry(316, 196, 90, 26);
  ib3->SetCaption(QStringLiteral("禁用"));
  ib3->setEnabled(false);

  auto* inputs = new TXGGroupBox(page);
  inputs->SetCaption(QStringLiteral("编辑框与复选框"));
  inputs->setGeometry(10, 270, 420, 240);
  auto* e1 = new TXGEdit(inputs);
  e1->setGeometry(10, 30, 200, 24);
  e1->SetText(QStringLiteral("硫酸纸 1 — tracing sheet"));
  auto* e2 = new TXGEdit(inputs);
  e2->setGeometry(10, 62, 200, 24);
  e2->SetTextHint(QStringLiteral("请输入名称"));
  e2->SetIsShowIcon(true);
  e2->SetDefaultIcon(XGLoadPicture(TOstrelSkinMgr::Instance().EditorImgPath() + "LightBox-Close.png"));
  e2->SetHotIcon(XGLoadPicture(TOstrelSkinMgr::Instance().EditorImgPath() + "LightBox-CloseHover.png"));
  Hover(e2);
  auto* e3 = new TXGEdit(inputs);
  e3->setGeometry(10, 94, 200, 24);
  e3->SetIsPassWord(true);
  e3->SetText(QStringLiteral("secret"));
  auto* e4 = new TXGEdit(inputs);
  e4->setGeometry(10, 126, 200, 24);
  e4->SetText(QStringLiteral("只读 (disabled)"));
  e4->setEnabled(false);
  auto* c1 = new TXGCheckBox(inputs);
  c1->SetCaption(QStringLiteral("显示全部硫酸纸"));
  c1->move(230, 30);
  c1->SetChecked(true);
  auto* c2 = new TXGCheckBox(inputs);
  c2->SetCaption(QStringLiteral("未选中"));
  c2->move(230, 56);
  auto* ok = new TXGBitBtn(inputs);
  ok->SetCaption(QStringLiteral("确定"));
  ok->setGeometry(230, 94, 70, 24);
  auto* cancel = new TXGBitBtn(inputs);
  cancel->SetCaption(QStringLiteral("取消"));
  cancel->setGeometry(310, 94, 70, 24);
  Hover(cancel);
  auto* icons = new TXGPanel(inputs);
  icons->setGeometry(230, 130, 180, 100);
  icons->SetColor(Qt::white);
  int n = 0;
  for (auto t : {dit_Hint, dit_Warning, dit_Error, dit_Ask}) {
    auto* l = new QLabel(icons);
    l->setPixmap(QPixmap::fromImage(XGLoadPicture(TOstrelSkinMgr::Instance().DialogIconFile(t))));
    l->move(8 + n++ * 42, 8);
  }
  auto* voice = new QLabel(icons);
  voice->setPixmap(QPixmap::fromImage(XGLoadPicture(Img(QStringLiteral("语音背景.png")))));
  voice->move(8, 52);
  auto* play = new QLabel(icons);
  play->setPixmap(QPixmap::fromImage(XGLoadPicture(Img("Play.png"))));
  play->move(18, 61);

  // List of 1 000 rows with its skinned bar.
  auto* listBox = new TXGGroupBox(page);
  listBox->SetCaption(QStringLiteral("列表 (1 000 行) 与滚动条"));
  listBox->setGeometry(440, 10, 450, 500);
  auto* list = new TXGListBox(listBox);
  list->setGeometry(1, 21, 438, 478);
  list->SetItemHeight(44);
  list->IsInterlacedColor = true;
  list->Radius = 3;
  auto* bar = new TXGScrollBar(listBox);
  bar->setGeometry(439, 21, 10, 478);
  list->SetVertScrollBar(bar);
  const QImage pic = XGLoadPicture(Img("Pic-Icon.png"));
  const QImage appear = XGLoadPicture(Img("PaperList-Appear.png"));
  list->IsShowStateIcon = true;
  list->OnGetIconImage = [pic, appear](QObject*, int, TIconImageType t, QImage& g, TIconFlashType&) {
    g = t == IT_State ? appear : pic;
  };
  list->OnGetTextString = [](QObject*, int node, int& count, int line, QString& text, QColor& color) {
    count = 2;
    if (line == 0) {
      text = QStringLiteral("硫酸纸 %1").arg(node + 1);
      color = QColor(0x33, 0x33, 0x33);
    } else {
      text = QStringLiteral("张三(10%1)  2026-12-16 09:%2")
                 .arg(node % 10)
                 .arg(node % 60, 2, 10, QLatin1Char('0'));
      color = QColor(0x99, 0x99, 0x99);
    }
  };
  list->TextDirection = td_Ver;
  list->SetDataCount(1000);
  list->SetItemIndex(2);
  list->SetTempHotIndex(3);
  bar->SetPercent(0);
  list->NotifyScrollPos(0);
  Hover(bar);
  return page;
}

void BuildMenu(TXGPopupMenu& menu) {
  auto& m = menu.Items();
  m.Add(QStringLiteral("新建硫酸纸(&N)"));
  m.Add(QStringLiteral("保存(&S)"));
  m.AddSeparator();
  auto* zoom = m.Add(QStringLiteral("缩放"));
  for (const char* z : {"25%", "50%", "75%", "100%", "200%", "300%", "400%"})
    zoom->Add(QString::fromLatin1(z));
  zoom->Item(3)->Checked = true;
  auto* pen = m.Add(QStringLiteral("画笔类型"));
  pen->Add(QStringLiteral("像素画笔"))->Checked = true;
  pen->Add(QStringLiteral("矢量画笔"));
  m.Add(QStringLiteral("样式设置"));
  m.Add(QStringLiteral("麦克风设置"))->Enabled = false;
  m.AddSeparator();
  m.Add(QStringLiteral("退出(&X)"));
}

// What a compositor shows: the window over its shadow, on a light desktop.
QImage OnDesktop(const QImage& window, const QImage& shadow, QPoint shadowOffset, int margin) {
  const qreal dpr = window.devicePixelRatio();
  const QSize logical = (QSizeF(window.size()) / dpr).toSize();
  QImage out((QSizeF(logical.width() + 2 * margin, logical.height() + 2 * margin) * dpr).toSize(),
             QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(dpr);
  out.fill(QColor(0xDD, 0xE3, 0xE8));
  QPainter p(&out);
  if (!shadow.isNull()) p.drawImage(QPoint(margin, margin) + shadowOffset, shadow);
  p.drawImage(margin, margin, window);
  return out;
}

QImage Grab(QWidget* w) {
  return w->grab().toImage();
}

bool Save(const QImage& img, const QString& dir, const QString& name) {
  const QString path = QDir(dir).filePath(name);
  if (!img.save(path, "PNG")) {
    std::fprintf(stderr, "kit-gallery: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

QImage MenuShot(TXGPopupMenu& menu) {
  menu.Popup(200, 200);
  TXGMenuPopWindow* root = menu.RootWindow();
  root->HandleKey(Qt::Key_Down);
  root->HandleKey(Qt::Key_Down);
  root->HandleKey(Qt::Key_Down);  // the zoom item (the separator is skipped)
  root->HandleKey(Qt::Key_Right);
  TXGMenuPopWindow* sub = root->DeepestShown();
  sub->HandleKey(Qt::Key_Down);
  sub->HandleKey(Qt::Key_Down);
  const QRect all = root->geometry().united(sub->geometry()).adjusted(-12, -12, 12, 12);
  const qreal dpr = root->devicePixelRatioF();
  QImage out(all.size() * dpr, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(dpr);
  out.fill(QColor(0xDD, 0xE3, 0xE8));
  QPainter p(&out);
  for (TXGMenuPopWindow* w : {root, sub}) {
    const QImage sh = TDxShadow::ComputeShadow(QRegion(w->rect()), w->size(), 100, 5, menu.ShadowSize,
                                               menu.ShadowOffSetX, menu.ShadowOffSetY, Qt::black, false);
    const QPoint at = w->pos() - all.topLeft();
    p.drawImage(at + QPoint(menu.ShadowOffSetX - menu.ShadowSize, menu.ShadowOffSetY - menu.ShadowSize), sh);
    p.drawImage(at, w->Render());
  }
  p.end();
  menu.Hide();
  return out;
}

// Every picture of the skin on one sheet, at 100 % and from its @2x file at 200 %.
QImage SkinSheet(bool hiDpi) {
  const QString root = TOstrelSkinMgr::Instance().EditorImgPath() + "../";
  QStringList files;
  QDirIterator it(root, {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    if (f.contains("@2x") != hiDpi) continue;
    files << f;
  }
  files.sort();
  const int cell = hiDpi ? 180 : 100, cols = 10;
  const int rows = (int(files.size()) + cols - 1) / cols;
  QImage out(cols * cell, rows * (cell + 14), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::white);
  QPainter p(&out);
  p.setFont(XGUiFont(9));
  for (int i = 0; i < files.size(); ++i) {
    QImage img(files[i]);
    if (img.width() > cell - 8 || img.height() > cell - 8)
      img = img.scaled(cell - 8, cell - 8, Qt::KeepAspectRatio);
    const int x = (i % cols) * cell, y = (i / cols) * (cell + 14);
    p.fillRect(QRect(x + 2, y + 2, cell - 4, cell - 4),
               (i / cols + i) % 2 ? QColor(0xEE, 0xEE, 0xEE) : QColor(0xBB, 0xC4, 0xCC));
    p.drawImage(x + (cell - img.width()) / 2, y + (cell - img.height()) / 2, img);
    p.setPen(Qt::black);
    p.drawText(QRect(x, y + cell, cell, 14), Qt::AlignCenter, QFileInfo(files[i]).completeBaseName());
  }
  return out;
}

QImage CursorSheet() {
  const QString dir = TOstrelSkinMgr::Instance().CursorPath();
  const QStringList names = {"吸管", "画笔", "抓手", "拳头", "精确选择", "移动", "文字框"};
  QImage out(names.size() * 110, 140, QImage::Format_ARGB32_Premultiplied);
  out.fill(QColor(0xF4, 0xF1, 0xEC));
  QPainter p(&out);
  p.setFont(XGUiFont(11));
  for (int i = 0; i < names.size(); ++i) {
    const auto imgs = XGReadCurFile(dir + names[i] + ".cur");
    int x = i * 110 + 8;
    for (const auto& ci : imgs) {
      const int y = 10;
      p.drawImage(x, y, ci.Image);
      p.setPen(Qt::red);
      p.drawLine(x + ci.HotSpot.x() - 3, y + ci.HotSpot.y(), x + ci.HotSpot.x() + 3, y + ci.HotSpot.y());
      p.drawLine(x + ci.HotSpot.x(), y + ci.HotSpot.y() - 3, x + ci.HotSpot.x(), y + ci.HotSpot.y() + 3);
      x += ci.Image.width() + 4;
    }
    p.setPen(Qt::black);
    p.drawText(QRect(i * 110, 110, 110, 20), Qt::AlignCenter, names[i] + ".cur");
  }
  return out;
}
}  // namespace

// The start button's five frames side by side, magnified, over a light and a dark backdrop.
QImage StartButtonStrip(TStartButton& button) {
  constexpr int kZoom = 2;
  QImage out(5 * 50 * kZoom + 6 * 8, 2 * 50 * kZoom + 3 * 8, QImage::Format_ARGB32_Premultiplied);
  out.fill(QColor(0xDD, 0xE3, 0xE8));
  QPainter p(&out);
  p.fillRect(QRect(0, 50 * kZoom + 12, out.width(), out.height()), QColor(0x30, 0x36, 0x3C));
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QApplication::sendEvent(&button, &enter);
  for (int i = 0; i < 5; ++i) {
    const QImage frame = button.Compose().scaled(50 * kZoom, 50 * kZoom);
    for (int row = 0; row < 2; ++row)
      p.drawImage(8 + i * (50 * kZoom + 8), 8 + row * (50 * kZoom + 8), frame);
    button.PlayStep();
  }
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  for (int i = 0; i < 5; ++i) button.PlayStep();
  return out;
}

// The gallery's main window shows every title button.
class GalleryForm : public TVclTitleForm {
 public:
  int GetWindowButtons() override { return 2 | 4 | 8; }
};

// Writes a magnified part of a PNG, to look at pixels: --zoom IN X Y W H FACTOR OUT.
int Zoom(char** a) {
  const QImage in(QString::fromLocal8Bit(a[0]));
  if (in.isNull()) return 1;
  const QImage part = in.copy(atoi(a[1]), atoi(a[2]), atoi(a[3]), atoi(a[4]));
  const int f = atoi(a[5]);
  return part.scaled(part.size() * f, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                 .save(QString::fromLocal8Bit(a[6]))
             ? 0
             : 1;
}

int main(int argc, char** argv) {
  if (argc == 9 && QByteArray(argv[1]) == "--zoom") {
    QGuiApplication app(argc, argv);
    return Zoom(argv + 2);
  }
  QApplication app(argc, argv);
  // A sheet on its own for the pen style and eraser windows; outlives them.
  TSketraLayer sheet;
  sheet.PenStyte()->SetPenColor(PC_Blue);
  sheet.PenStyte()->SetPenThickness(PT_Two);
  QString shotDir;
  for (int i = 1; i < argc; ++i)
    if (QString::fromLocal8Bit(argv[i]) == "--screenshot" && i + 1 < argc)
      shotDir = QString::fromLocal8Bit(argv[++i]);

  GalleryForm form;
  form.setWindowTitle(QStringLiteral("Sketra 控件一览 — kit gallery"));
  TXGPopupMenu menu(&form);
  BuildMenu(menu);
  QWidget* controls = BuildControls(&menu);
  controls->setParent(form.Host());
  form.Host()->setContentsMargins(1, 28, 1, 1);
  controls->move(1, 28);
  form.resize(controls->width() + 2, controls->height() + 29);

  TVclMinDlgForm small(&form);
  small.setWindowFlag(Qt::Window);
  small.setWindowTitle(QStringLiteral("选择硫酸纸颜色"));
  small.resize(290, 141);
  int bx = 23;
  for (const char* n : {"yellowLayer", "WhiteLayer", "buleLayer"}) {
    auto* b = new TXGButton(small.Host());
    b->setGeometry(bx, 33, 77, 87);
    b->SetShowFrame(false);
    b->SetIsHotFrame(false);
    b->SetColor(Qt::white);
    b->SetRadiuColor(Qt::white);
    b->SetHotBkColor(Qt::white);
    b->SetDefaultIcon(XGLoadPicture(Img(QString(n) + ".png")));
    b->SetHotIcon(XGLoadPicture(Img(QString(n) + "-hot.png")));
    b->SetIconCenter(true);
    if (bx == 107) Hover(b);
    bx += 84;
  }

  TVclDialogForm dialog(&form);
  dialog.setWindowFlag(Qt::Window);
  dialog.setWindowTitle(QStringLiteral("重命名硫酸纸"));
  dialog.resize(340, 170);
  auto* icon = new QLabel(dialog.ClientPanel());
  icon->setPixmap(QPixmap::fromImage(XGLoadPicture(TOstrelSkinMgr::Instance().DialogIconFile(dit_Ask))));
  icon->move(20, 24);
  Caption(dialog.ClientPanel(), QStringLiteral("请输入硫酸纸名称："), 64, 20);
  auto* edit = new TXGEdit(dialog.ClientPanel());
  edit->setGeometry(64, 46, 250, 24);
  edit->SetText(QStringLiteral("硫酸纸 3"));
  edit->SetMaxLength(20);

  // The microphone dialog with the system's capture devices, its meter showing a sample level.
  TFrmMicSetting mic(&form, 0);
  mic.setWindowFlag(Qt::Window);
  mic.FillDeviceList();
  {
    QByteArray level(4096, '\0');
    reinterpret_cast<qint16*>(level.data())[7] = 6600;
    mic.FastVoiceSendVoice(mic.FastVoice(), level.constData(), quint32(level.size()));
  }

  // The editor's small windows.
  TVclMessageDlgForm message(&form);
  message.Setup(QStringLiteral("硫酸纸“硫酸纸3”已被其他用户修改，是否用本机的内容覆盖？"), DT_Ask_YESNOMul,
                true, QString());
  TVclInputBoxForm input(&form);
  input.Setup(QStringLiteral("重命名硫酸纸"), QStringLiteral("请输入硫酸纸名称："), QStringLiteral("硫酸纸3"),
              17);
  TfrmSetPaperColor paperColor(&form);
  Hover(paperColor.BtnWhite());
  auto* pen = new TfrmSetPenStyte(&sheet, &form);
  auto* eraser = new TfrmEraserSize(&sheet, &form);
  TStartButton start(&form);

  form.show();
  message.move(form.x() + 40, form.y() + 420);
  message.show();
  input.move(form.x() + 400, form.y() + 420);
  input.show();
  paperColor.move(form.x() + 60, form.y() + 300);
  paperColor.show();
  pen->move(form.x() + 740, form.y() + 120);
  pen->show();
  eraser->move(form.x() + 740, form.y() + 320);
  eraser->show();
  start.move(form.x() + 10, form.y() + 10);
  start.show();
  mic.move(form.x() + 620, form.y() + 380);
  mic.show();
  small.move(form.x() + 60, form.y() + 120);
  small.show();
  dialog.move(form.x() + 420, form.y() + 160);
  dialog.show();

  if (shotDir.isEmpty()) return app.exec();

  QDir().mkpath(shotDir);
  int failures = 0;
  // Let the deferred starts run and the windows settle.
  QTimer::singleShot(300, &app, [&] {
    const QImage formShadow = TFormShadow::BuildBlend(QSize(1, 1));
    auto withShadow = [](QWidget* w) {
      return OnDesktop(Grab(w), TFormShadow::BuildBlend(w->size()), QPoint(-8, -8), 16);
    };
    Q_UNUSED(formShadow);
    failures += !Save(Grab(controls), shotDir, "controls.png");
    failures += !Save(withShadow(&form), shotDir, "title-form.png");
    failures += !Save(withShadow(&small), shotDir, "min-dialog.png");
    failures += !Save(withShadow(&dialog), shotDir, "dialog-form.png");
    failures += !Save(withShadow(&mic), shotDir, "mic-setting.png");
    failures += !Save(withShadow(&message), shotDir, "message-box.png");
    failures += !Save(withShadow(&input), shotDir, "input-box.png");
    failures += !Save(withShadow(&paperColor), shotDir, "paper-color.png");
    failures += !Save(withShadow(pen), shotDir, "pen-style.png");
    failures += !Save(withShadow(eraser), shotDir, "eraser-size.png");
    failures += !Save(StartButtonStrip(start), shotDir, "start-button.png");
    failures += !Save(MenuShot(menu), shotDir, "popup-menu.png");
    failures += !Save(SkinSheet(false), shotDir, "skin-images.png");
    failures += !Save(SkinSheet(true), shotDir, "skin-images@2x.png");
    failures += !Save(CursorSheet(), shotDir, "cursors.png");
    app.exit(failures ? 1 : 0);
  });
  return app.exec();
}
