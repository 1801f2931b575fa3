#pragma once
// 128-bit interface and object identifiers, written in registry form in the source and parsed at
// compile time, so that a typo in an identifier is a build error rather than a silent mismatch.

#include <cstdint>
#include <cstring>

namespace qv {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; anything else fails to compile when used in a
  // constant expression.
  static consteval Guid Parse(const char (&text)[39]) {
    if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' ||
        text[37] != '}') {
      throw "malformed GUID";  // not a constant expression: reported by the compiler
    }
    Guid g;
    g.data1 = static_cast<uint32_t>(Hex(text, 1, 8));
    g.data2 = static_cast<uint16_t>(Hex(text, 10, 4));
    g.data3 = static_cast<uint16_t>(Hex(text, 15, 4));
    g.data4[0] = static_cast<uint8_t>(Hex(text, 20, 2));
    g.data4[1] = static_cast<uint8_t>(Hex(text, 22, 2));
    for (int i = 0; i < 6; ++i) g.data4[2 + i] = static_cast<uint8_t>(Hex(text, 25 + 2 * i, 2));
    return g;
  }

  // Identifiers are compared as two 64-bit halves, the way the host compares them.
  friend bool operator==(const Guid& a, const Guid& b) {
    uint64_t ha[2], hb[2];
    std::memcpy(ha, &a, sizeof ha);
    std::memcpy(hb, &b, sizeof hb);
    return ha[0] == hb[0] && ha[1] == hb[1];
  }

 private:
  static consteval uint64_t Hex(const char* text, int from, int count) {
    uint64_t v = 0;
    for (int i = from; i < from + count; ++i) {
      const char c = text[i];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : throw "malformed GUID digit";
      v = v * 16 + static_cast<uint64_t>(d);
    }
    return v;
  }
};
static_assert(sizeof(Guid) == 16);

}  // namespace qv
