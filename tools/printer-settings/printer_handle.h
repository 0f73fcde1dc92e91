// A printer handle of the C interface, closed on every path.
#pragma once

#include <memory>

#include "printer_settings_c.h"

namespace pstool {

struct ClosePrinter {
  void operator()(ps_printer* p) const { ps_close(p); }
};
using PrinterHandle = std::unique_ptr<ps_printer, ClosePrinter>;

}  // namespace pstool
