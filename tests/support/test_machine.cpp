/*
 * Gives every machine implementation the same number and string encoding over its own WriteValue
 * and ReadValue, built byte by byte so that the host's byte order plays no part.
 */
#include "support/test_machine.h"

#include <cstring>

namespace ps::test {

void TestMachine::WriteDword(Root root, View view, const std::string& path, const std::string& name,
                             std::uint32_t value) {
  // Type 4 is REG_DWORD, low byte first: 0x01020304 is stored as 04 03 02 01.
  RegValue v{4,
             {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
  WriteValue(root, view, path, name, v);
}

void TestMachine::WriteString(Root root, View view, const std::string& path,
                              const std::string& name, const std::string& ascii) {
  // Type 1 is REG_SZ in UTF-16LE with its terminator: "A7" becomes 41 00 37 00 00 00.
  RegValue v{1, {}};
  for (char c : ascii) {
    v.bytes.push_back(static_cast<std::uint8_t>(c));
    v.bytes.push_back(0);
  }
  v.bytes.push_back(0);
  v.bytes.push_back(0);
  WriteValue(root, view, path, name, v);
}

std::optional<std::uint32_t> TestMachine::ReadDword(Root root, View view, const std::string& path,
                                                    const std::string& name) {
  auto v = ReadValue(root, view, path, name);
  // The type is not checked, and bytes after the fourth are ignored.
  if (!v || v->bytes.size() < 4) return std::nullopt;
  return static_cast<std::uint32_t>(v->bytes[0]) | (static_cast<std::uint32_t>(v->bytes[1]) << 8) |
         (static_cast<std::uint32_t>(v->bytes[2]) << 16) |
         (static_cast<std::uint32_t>(v->bytes[3]) << 24);
}

}  // namespace ps::test
