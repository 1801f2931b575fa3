#include "platform/user.h"

// windows.h first: the other system headers need its definitions.
// clang-format off
#include <windows.h>
// clang-format on

#include <sddl.h>

#include <vector>

namespace platform {
namespace {

// The process's token, closed when this goes.
class Token {
 public:
  Token() = default;
  Token(const Token&) = delete;
  Token& operator=(const Token&) = delete;
  ~Token() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  HANDLE* out() { return &handle_; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace

std::string CurrentUserSid(uint32_t* error) {
  *error = ERROR_SUCCESS;
  Token token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out())) {
    *error = GetLastError();
    return {};
  }
  // The size first: success without data means none is needed; too small a buffer tells the size.
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size)) {
    if (const DWORD code = GetLastError(); code != ERROR_INSUFFICIENT_BUFFER) {
      *error = code;
      return {};
    }
  }
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
    *error = GetLastError();
    return {};
  }
  buffer.resize(size);
  if (buffer.size() < sizeof(TOKEN_USER)) {
    *error = ERROR_INVALID_DATA;
    return {};
  }
  char* text = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    *error = GetLastError();
    return {};
  }
  std::string sid(text);
  LocalFree(text);
  return sid;
}

}  // namespace platform
