// The default printer, kept where Windows keeps it: the current user's
// "Device" value, "name,winspool,Ne00:".
#include <string>

#include "platform/le_bytes.h"
#include "platform/sim/case_fold.h"
#include "platform/sim/persistent_store.h"

namespace ps::sim {

std::string DefaultPrinterOf(const Machine& machine) {
  const auto value =
      machine.ReadValue(Hive::CurrentUser, View::Default, kDefaultPrinterKey, "Device");
  if (!value) return {};
  std::u16string text;
  // Only the name before the first comma counts: "Office,winspool,Ne00:" gives "Office". A null
  // also ends it.
  for (const char16_t unit : ps::LeBytesToUtf16(value->bytes)) {
    if (unit == 0 || unit == u',') break;
    text.push_back(unit);
  }
  const std::string name = ToUtf8(text);
  for (const auto& p : machine.Printers()) {
    // The match ignores case and returns the machine's own spelling of the name, not the one in
    // the value.
    if (EqualNoCase(FromUtf8(p), text)) return p;
  }
  return name.empty() ? name : std::string();
}

void SetDefaultPrinterOf(Machine& machine, const std::string& printer) {
  // The name is stored without checking that such a printer exists; DefaultPrinterOf matches it
  // against the list when read.
  machine.WriteString(Hive::CurrentUser, View::Default, kDefaultPrinterKey, "Device",
                      printer + ",winspool,Ne00:");
}

}  // namespace ps::sim
