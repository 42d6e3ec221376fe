#include "uikit/TXGMenuItem.h"

namespace {
int NextCommand() {
  static int last = 0;
  return ++last;
}
}  // namespace

TXGMenuItem::TXGMenuItem(const QString& ACaption) : Caption(ACaption), Command(NextCommand()) {}

TXGMenuItem* TXGMenuItem::FindCommand(int ACommand) {
  if (Command == ACommand) return this;
  for (auto& i : FItems)
    if (TXGMenuItem* f = i->FindCommand(ACommand)) return f;
  return nullptr;
}

bool TXGMenuItem::HasSubItems() const {
  for (const auto& i : FItems)
    if (i->Visible) return true;
  return false;
}

TXGMenuItem* TXGMenuItem::Add(const QString& ACaption, std::function<void(TXGMenuItem*)> AOnClick) {
  auto item = std::make_unique<TXGMenuItem>(ACaption);
  item->OnClick = std::move(AOnClick);
  item->FParent = this;
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

QChar TXGMenuItem::ShortCutChar() const {
  for (int i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != QLatin1Char('&')) continue;
    if (Caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return Caption[i + 1];
  }
  return QChar();
}
