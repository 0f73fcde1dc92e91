// The page header and footer ("bands"), each a key below the printer's
// branch of the current user's registry, and the spreadsheet-page flag beside
// them: what the members and the C interface read and write.
#pragma once

#include <cstddef>

namespace ps::prefs {

enum class Band { Header, Footer };

// Where a band record keeps what its key holds: two narrow texts and three
// numbers, the band's own margin last.
struct BandFields {
  char* content;
  std::size_t contentCapacity;
  char* fontName;
  std::size_t fontNameCapacity;
  int* numbers[3];
};

enum class PrefsRead {
  Read,        // the key was opened; values it lacks left their fields as they were
  NoKey,       // the key does not exist
  Unreachable  // the name is refused, the key cannot be opened, or (a band) a
               // value it holds cannot be read
};

// Fills the fields from the band's key. Zero them first: a missing value
// leaves its field as it was, and so does a value of more than 521 bytes; a
// text is cut to fit its field.
PrefsRead ReadBand(const char* printer, Band band, const BandFields& fields);
// Writes the five values in one registry update span, creating the key if
// needed; a null text is stored as an empty one. False when the key cannot
// be opened or created, a value cannot be written, or the span's end did not
// keep them (where the registry keeps no spans, as on Windows, the values
// written before a failure stay written).
bool WriteBand(const char* printer, Band band, const char* content, const char* fontName,
               const short (&numbers)[3]);

// Write one value of the band alone, creating the key if needed, so that a
// writer of another field of the same band loses nothing: a number by its
// place (0 font size, 1 left margin, 2 the band's own margin), or the
// content or font name (a null text is stored as an empty one). False when
// the key cannot be opened or created or the value cannot be written.
bool WriteBandNumber(const char* printer, Band band, int slot, short value);
bool WriteBandText(const char* printer, Band band, bool fontName, const char* text);

// The "ForceExcelPage" value: *force is false when the key or the value is
// missing.
PrefsRead ReadForceExcelPage(const char* printer, bool* force);
bool WriteForceExcelPage(const char* printer, bool force);

}  // namespace ps::prefs
