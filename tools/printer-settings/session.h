// The options every command takes, and the printer a command works on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "papers.h"
#include "settings_table.h"

class CPrinterSettings;
class CPrinterSettingsSnapshot;

namespace pstool {

struct GlobalOptions {
  std::string printer;  // empty: the machine's default printer
  std::string machine;  // empty: the stand-in machine's default place
  bool showSecrets = false;
  bool json = false;
};

// The printer a command works on, checked to be there.
class Session {
 public:
  explicit Session(const GlobalOptions& options);
  ~Session();
  CPrinterSettings& printer() { return *printer_; }
  const std::string& name() const { return name_; }
  const GlobalOptions& options() const { return options_; }
  const std::vector<Paper>& papers();
  void ForgetPapers() { papersRead_ = false; }
  Value Get(const Setting& s);
  // From now on Get answers the DEVMODE settings from one read of the
  // DEVMODE, and the header and footer fields from one read of each, made
  // now (show, export, a get of several settings, header and footer).
  void ReadOnce();
  // Whether the printer's DEVMODE holds the driver's private record.
  bool HasPrivateRecord();
  // Whether the printer holds the setting: one of the record's is read as
  // its fallback, no value of the printer, when the record is missing.
  bool Holds(const Setting& s);

 private:
  GlobalOptions options_;
  std::string name_;
  std::unique_ptr<CPrinterSettings> printer_;
  std::unique_ptr<CPrinterSettingsSnapshot> snapshot_;
  std::optional<PageBands> bands_;
  std::vector<Paper> papers_;
  bool papersRead_ = false;
};

}  // namespace pstool
