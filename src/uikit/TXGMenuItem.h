#ifndef SKETRA_UIKIT_TXGMENUITEM_H_
#define SKETRA_UIKIT_TXGMENUITEM_H_

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// One item of a skinned popup menu; a caption of "-" makes a separator.
class TXGMenuItem {
 public:
  explicit TXGMenuItem(const QString& ACaption = QString());

  QString Caption;
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  int ImageIndex = -1;
  int Tag = 0;
  // Unique among the program's items: a command message carrying it runs this item.
  const int Command;
  std::function<void(TXGMenuItem*)> OnClick;

  bool IsSeparator() const { return Caption == QLatin1String("-"); }
  bool HasSubItems() const;
  int Count() const { return static_cast<int>(FItems.size()); }
  TXGMenuItem* Item(int i) const { return FItems[i].get(); }
  TXGMenuItem* Parent() const { return FParent; }
  TXGMenuItem* Add(const QString& ACaption, std::function<void(TXGMenuItem*)> AOnClick = {});
  TXGMenuItem* AddSeparator() { return Add(QStringLiteral("-")); }
  // This item or the sub-item at any depth with the given command number; null when none.
  TXGMenuItem* FindCommand(int ACommand);
  void Clear() { FItems.clear(); }
  void Click() {
    if (OnClick) OnClick(this);
  }
  // The character after "&" in the caption (0 when none).
  QChar ShortCutChar() const;

 private:
  std::vector<std::unique_ptr<TXGMenuItem>> FItems;
  TXGMenuItem* FParent = nullptr;
};

#endif  // SKETRA_UIKIT_TXGMENUITEM_H_
