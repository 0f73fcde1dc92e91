/*
 * Opens the printer a command works on and answers reads of it, either live or from one held read.
 * The constructor leaves an opened printer or throws, so the other methods use printer_ without a
 * check. After ReadOnce, Get and HasPrivateRecord answer from the held copy, which only another
 * ReadOnce renews.
 */
#include "session.h"

#include <algorithm>

#include "exit_status.h"
#include "host.h"
#include "messages.h"
#include "printer_settings.h"

namespace pstool {

Session::Session(const GlobalOptions& options) : options_(options) {
  name_ = options.printer.empty() ? host::DefaultPrinter() : options.printer;
  if (name_.empty()) {
    throw Failure(kExitNoPrinter, "the machine has no default printer; name one with --printer");
  }
  const auto library = host::ToLibrary(name_);
  printer_ = std::make_unique<CPrinterSettings>(library ? library->c_str() : "");
  // When the name has no library form, the || stops before SetPrinterName, so an empty optional is
  // not dereferenced.
  if (!library || printer_->SetPrinterName(library->c_str()) != 0) {
    const auto printers = host::Printers();
    const auto close = Closest(name_, printers);
    std::string message = "printer " + Quoted(name_) + " cannot be opened";
    // A listed printer that failed to open keeps the first message; only an unlisted name is "not
    // found", with close names or else the whole list.
    if (std::find(printers.begin(), printers.end(), name_) == printers.end()) {
      message = "printer " + Quoted(name_) + " not found";
      if (!close.empty())
        message += "; did you mean " + Joined(close) + "?";
      else if (!printers.empty())
        message += "; printers: " + Joined(printers);
    }
    host::CheckStore();
    throw Failure(kExitNoPrinter, message);
  }
}

Session::~Session() = default;

const std::vector<Paper>& Session::papers() {
  // ForgetPapers clears just the flag, so a reference handed out earlier sees its elements
  // replaced at the next read. Copy the list to keep the old one.
  if (!papersRead_) {
    papers_ = ReadCatalogue(name_);
    papersRead_ = true;
  }
  return papers_;
}

Value Session::Get(const Setting& s) {
  // A setting without a view goes past the snapshot: page-text fields come from bands_ when held,
  // and the rest are read live even after ReadOnce.
  if (snapshot_ != nullptr && s.view != nullptr) return s.view(*snapshot_);
  if (s.band != nullptr) return s.band(bands_ ? *bands_ : ReadPageBands(*printer_));
  return s.get(*printer_);
}

void Session::ReadOnce() {
  snapshot_ = std::make_unique<CPrinterSettingsSnapshot>(printer_->TakeSnapshot());
  bands_ = ReadPageBands(*printer_);
}

bool Session::HasPrivateRecord() {
  if (snapshot_ != nullptr) return snapshot_->HasPrivateRecord();
  return printer_->TakeSnapshot().HasPrivateRecord();
}

// A setting outside the record is held without any read. For one inside it, each call takes a new
// snapshot unless ReadOnce was called.
bool Session::Holds(const Setting& s) { return !GroupOf(s).inRecord || HasPrivateRecord(); }

}  // namespace pstool
