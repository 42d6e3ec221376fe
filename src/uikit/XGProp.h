#ifndef SKETRA_UIKIT_XGPROP_H_
#define SKETRA_UIKIT_XGPROP_H_

// A property of a kit control backed by the field F<Name>: the getter <Name>() and the setter
// Set<Name>(), which repaints when the value changes. Leaves the class in protected access.
#define XG_PROPERTY(Type, Name, Init)  \
 public:                               \
  const Type& Name() const {           \
    return F##Name;                    \
  }                                    \
  void Set##Name(const Type& AValue) { \
    if (F##Name == AValue) return;     \
    F##Name = AValue;                  \
    update();                          \
  }                                    \
                                       \
 protected:                            \
  Type F##Name = Init

#endif  // SKETRA_UIKIT_XGPROP_H_
