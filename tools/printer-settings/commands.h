// The tool's commands over the settings table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "papers.h"
#include "settings_table.h"

class CPrinterSettings;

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

 private:
  GlobalOptions options_;
  std::string name_;
  std::unique_ptr<CPrinterSettings> printer_;
  std::vector<Paper> papers_;
  bool papersRead_ = false;
};

int Printers(const GlobalOptions& options);
int Show(const GlobalOptions& options);
int Get(const GlobalOptions& options, const std::vector<std::string>& names);
int Set(const GlobalOptions& options, const std::vector<std::string>& assignments);

struct PaperSize {
  double width = 0;
  double height = 0;
  std::string units = "cm";
};
int PapersList(const GlobalOptions& options);
int PapersAdd(const GlobalOptions& options, const std::string& name, const PaperSize& size);
int PapersDelete(const GlobalOptions& options, const std::string& name);
int PapersSelect(const GlobalOptions& options, const std::string& paper);
int PapersSize(const GlobalOptions& options, const PaperSize& size);

// Shows the header or footer, or sets the fields given ("text=...", ...).
int PageText(const GlobalOptions& options, const std::string& which,
             const std::vector<std::pair<std::string, std::string>>& fields);

int Export(const GlobalOptions& options, const std::string& file, bool includeSecrets);
int Import(const GlobalOptions& options, const std::string& file);

int MachineInfo(const GlobalOptions& options);
int MachineAddPrinter(const GlobalOptions& options, const std::string& name, bool noPrivateRecord,
                      bool refuseMerge);
int MachineRemovePrinter(const GlobalOptions& options, const std::string& name);
int MachineSetDefault(const GlobalOptions& options, const std::string& name);
int MachineViews(const GlobalOptions& options, int views);
int MachineLog(const GlobalOptions& options, bool clear);

// The settings of the table, grouped, for help.
std::string SettingsHelp();

}  // namespace pstool
