#include "hub/factory.h"

namespace qv {
namespace {

// Constant initialised, so factories of any translation unit may join it during static
// initialisation, in whatever order those run.
constinit qvFactoryBase* g_head = nullptr;

void CopyName(std::array<char16_t, 1024>& to, const char16_t* from) {
  size_t i = 0;
  for (; from != nullptr && from[i] != 0 && i + 1 < to.size(); ++i) to[i] = from[i];
  to[i] = 0;
}

bool SameName(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (*a == 0) return true;
  }
}

}  // namespace

qvFactoryBase::qvFactoryBase(const char16_t* name, const char16_t* alias) : next_(g_head) {
  CopyName(name_, name);
  CopyName(alias_, alias);
  g_head = this;
}

qvFactoryBase::~qvFactoryBase() {
  for (qvFactoryBase** link = &g_head; *link != nullptr; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

qvFactoryBase* qvFactoryBase::Head() { return g_head; }

bool qvFactoryBase::Owns(const char16_t* name) const {
  return SameName(name, name_.data()) || (alias_[0] != 0 && SameName(name, alias_.data()));
}

}  // namespace qv
