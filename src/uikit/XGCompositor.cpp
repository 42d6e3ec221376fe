#include "uikit/XGCompositor.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <string>

namespace {
int g_override = -1;

bool X11Compositing() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return false;
  xcb_connection_t* c = x11->connection();
  // The default screen's number is not exposed; screen 0 is the one every Sketra window uses.
  const std::string name = "_NET_WM_CM_S0";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
  if (!atom) return false;
  const xcb_atom_t a = atom->atom;
  std::free(atom);
  if (a == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
  if (!owner) return false;
  const bool has = owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
  return has;
}
}  // namespace

void XGSetCompositingOverride(int AValue) {
  g_override = AValue;
}

bool XGIsCompositing() {
  if (g_override >= 0) return g_override != 0;
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("xcb")) return X11Compositing();
  if (platform.startsWith(QLatin1String("wayland"))) return true;
  return false;
}
