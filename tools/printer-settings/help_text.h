// The tool's help text beyond each option's own: what it does, examples
// and the settings with the values they accept.
#pragma once

#include <string>

namespace pstool {

inline constexpr const char* kDescription =
    "Shows and changes the settings of a virtual printer: output format, colour,\n"
    "compression, file names, delivery, PDF options, paper and page header/footer.\n"
    "Every command works on the printer named by --printer, or else on the\n"
    "machine's default printer.";

inline constexpr const char* kExamples =
    "Examples:\n"
    "  printer-settings show\n"
    "  printer-settings set image-format=tiff color-depth=mono compression=ccitt-g4 \\\n"
    "      resolution=fax-fine image-file-path=/srv/out transfer-to-ftp=true\n"
    "  printer-settings set ftp-password=-          (reads it from standard input)\n"
    "  printer-settings get jpeg-quality ftp-port\n"
    "  printer-settings papers add Label 10 15 --units cm\n"
    "  printer-settings export profile.json && printer-settings --printer Other import "
    "profile.json\n";

// "Examples:" and the examples of the command named by path ("papers add"),
// or nothing when it has none.
std::string ExamplesOf(const std::string& path);

// The settings of the table, grouped, each with what it accepts.
std::string SettingsHelp();

// "printer-settings 0.2.0".
std::string VersionLine();

// What a bare printer-settings prints: how it is called, and the commands.
std::string ShortUsage();

}  // namespace pstool
