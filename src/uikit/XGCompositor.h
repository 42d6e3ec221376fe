#ifndef SKETRA_UIKIT_XGCOMPOSITOR_H_
#define SKETRA_UIKIT_XGCOMPOSITOR_H_

// True when the windowing system composites translucent top-level windows (an X11 compositing
// manager owns the screen's _NET_WM_CM_Sn selection, or the platform always composites). Without
// one, shadow windows are not created at all.
bool XGIsCompositing();

// Tests and tools can force the answer (-1 restores the real query).
void XGSetCompositingOverride(int AValue);

#endif  // SKETRA_UIKIT_XGCOMPOSITOR_H_
