/*
 * Stores changes as fixed-size rows, with text units and papers put in two side buffers that a row
 * points into by offset, since growth may move a buffer. Both are filled and cut back in step with
 * the rows, so the last row's text or paper is the tail of its buffer. At puts a change together
 * again from its row.
 */
#include "edit/kept_changes.h"

#include <limits>

namespace ps::edit {
namespace {

// Room for a change of every setting twice, and for the texts of a usual
// edit.
constexpr std::size_t kRowRoom = 2 * PRINTER_SETTING_COUNT;
constexpr std::size_t kTextRoom = 512;

}  // namespace

bool KeptChanges::AddWithRoom(const SettingChange& change) noexcept {
  try {
    if (rows_.capacity() == 0) {
      rows_.reserve(kRowRoom);
      texts_.reserve(kTextRoom);
    }
    // Comes before the text or paper is copied, so that a failure here leaves no units behind
    // without a row.
    if (rows_.size() == rows_.capacity()) rows_.reserve(2 * rows_.size());
    Row row = RowOf(change);
    if (change.wide != nullptr) {
      if (change.wideUnits > std::numeric_limits<std::uint16_t>::max()) return false;
      row.kind = Kind::Text;
      row.at = static_cast<std::uint32_t>(texts_.size());
      row.units = static_cast<std::uint16_t>(change.wideUnits);
      texts_.insert(texts_.end(), change.wide, change.wide + change.wideUnits);
    } else if (change.paper != nullptr) {
      row.kind = Kind::Paper;
      row.at = static_cast<std::uint32_t>(papers_.size());
      papers_.push_back(*change.paper);
    }
    // The room for the row was taken above: this cannot throw.
    rows_.push_back(row);
  } catch (...) {
    return false;
  }
  return true;
}

void KeptChanges::DropLast() noexcept {
  if (rows_.empty()) return;
  const Row& row = rows_.back();
  // The last text ends the buffer, so cutting at its start removes just it: after texts of 3 and 5
  // units, the second starts at 3 and 8 units become 3.
  if (row.kind == Kind::Text) texts_.resize(row.at);
  if (row.kind == Kind::Paper) papers_.pop_back();
  rows_.pop_back();
}

void KeptChanges::Clear() noexcept {
  rows_.clear();
  texts_.clear();
  papers_.clear();
}

SettingChange KeptChanges::At(std::size_t i) const {
  const Row& row = rows_[i];
  SettingChange c = ChangeOf(static_cast<PRINTER_SETTING>(row.setting), row.number);
  c.byName = row.byName;
  if (row.kind == Kind::Text) {
    c.wide = texts_.data() + row.at;
    c.wideUnits = row.units;
  } else if (row.kind == Kind::Paper) {
    c.paper = &papers_[row.at];
  }
  return c;
}

}  // namespace ps::edit
