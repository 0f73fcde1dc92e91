// The print spooler over the machine's printers, with the stand-in driver
// answering DocumentPropertiesA.
#pragma once

#include <cstdint>

#include "platform/sim/machine.h"
#include "platform/spooler.h"

namespace ps::sim {

// Win32 codes the spooler gives besides those in types.h.
inline constexpr std::uint32_t kErrorInvalidLevel = 124;
// In Windows, the RPC code for a null pointer passed where a reference pointer is required.
inline constexpr std::uint32_t kRpcNullRefPointer = 1780;
// A stored DEVMODE the machine's keeper could not save.
inline constexpr std::uint32_t kErrorWriteFault = 29;

// Holds no printers or handles itself. Its one member is a reference to the machine's inner part,
// so two spoolers made over the same machine work on the same data, and the machine must outlive
// them both.
class SimSpooler final : public platform::Spooler {
 public:
  explicit SimSpooler(Machine::Impl& machine) : m_(machine) {}

  bool OpenPrinterA(const char* name, platform::PrinterHandle* handle,
                    const platform::PrinterDefaultsA* defaults) override;
  bool ClosePrinter(platform::PrinterHandle handle) override;
  bool GetPrinterA(platform::PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                   std::uint32_t size, std::uint32_t* needed) override;
  bool SetPrinterA(platform::PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                   std::uint32_t command) override;
  // Signed, unlike its neighbours that return bool: in the Win32 call of this name a negative
  // result means failure, and a mode of zero asks for the size of the buffer to allocate.
  std::int32_t DocumentPropertiesA(std::uintptr_t window, platform::PrinterHandle handle,
                                   char* deviceName, platform::DevModeA* out,
                                   platform::DevModeA* in, std::uint32_t mode) override;
  bool EnumPrintersA(std::uint32_t flags, char* name, std::uint32_t level, std::uint8_t* buffer,
                     std::uint32_t size, std::uint32_t* needed, std::uint32_t* returned) override;
  bool GetDefaultPrinterA(char* buffer, std::uint32_t* size) override;
  bool BeginUpdate(platform::PrinterHandle handle) override;
  bool EndUpdate(platform::PrinterHandle handle) override;
  std::uint32_t GetLastError() override;
  void SetLastError(std::uint32_t error) override;

 private:
  // Borrowed, not owned. Being a reference, it cannot be pointed at another machine later.
  Machine::Impl& m_;
};

}  // namespace ps::sim
