/*
 * Compares a buffer's length with what its own header claims: dmSize 156 and dmDriverExtra 100
 * make 200 bytes Cut and 256 bytes Ok.
 */
#include "devmode/devmode_bytes.h"

#include "devmode/printer_record.h"
#include "platform/types.h"

namespace ps {

DevModeBytesCheck CheckDevModeBytes(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size < platform::kDevModePublicSize) return DevModeBytesCheck::TooShort;
  return size < ClaimedSize(bytes) ? DevModeBytesCheck::Cut : DevModeBytesCheck::Ok;
}

}  // namespace ps
