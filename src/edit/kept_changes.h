// The changes an edit keeps for its commit, in the order they were set: a
// small row per change, the texts' units end to end in one buffer and the
// papers in a list of their own, so that a setter copies a row and its
// text's units instead of a change with room for every kind of value. The
// room is taken at the first change; only texts that outgrow it take more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "edit/setting_change.h"
#include "papers/paper_catalogue.h"
#include "platform/types.h"

namespace ps::edit {

class KeptChanges {
 public:
  // Keeps a copy of the change, its text and paper included. False, keeping
  // nothing, when no memory can be had. A number's change within the room
  // taken is one row written here; the rest is AddWithRoom's.
  bool Add(const SettingChange& change) noexcept {
    if (change.wide != nullptr || change.paper != nullptr || rows_.size() == rows_.capacity())
      return AddWithRoom(change);
    rows_.push_back(RowOf(change));
    return true;
  }
  // Drops the change kept last (one its setting function refused).
  void DropLast() noexcept;
  void Clear() noexcept;
  bool empty() const { return rows_.empty(); }
  std::size_t size() const { return rows_.size(); }
  // The i-th change; its text and paper point into this object's buffers,
  // valid until the next Add.
  SettingChange At(std::size_t i) const;

 private:
  enum class Kind : std::uint8_t { Number, Text, Paper };
  // The setting is one byte and comes after the number, so that a row is
  // made from a change just set up by the caller with loads of the sizes it
  // was stored with.
  struct Row {
    int number;
    // A text's first unit in texts_, or a paper's place in papers_.
    std::uint32_t at;
    std::uint16_t units;  // a text's length
    std::uint8_t setting;
    Kind kind;
    bool byName;
  };
  static_assert(PRINTER_SETTING_COUNT <= 0xFF);

  static Row RowOf(const SettingChange& change) {
    return {change.number, 0, 0, static_cast<std::uint8_t>(change.setting), Kind::Number,
            change.byName};
  }
  // Takes room first where there is none left.
  bool AddWithRoom(const SettingChange& change) noexcept;

  std::vector<Row> rows_;
  std::vector<platform::WChar> texts_;
  std::vector<papers::PaperEntry> papers_;
};

}  // namespace ps::edit
