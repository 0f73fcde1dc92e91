// The machine as rows of its SQLite file: the schema, loading the whole
// machine, and saving what changed between two states of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sqlite3.h>

#include "platform/sim/machine_state.h"

namespace ps::sim {

// "PSMC" in the database header: a file without it is not a machine.
inline constexpr int kApplicationId = 0x50534D43;
inline constexpr int kSchemaVersion = 1;
// Broadcasts kept in the file, the most recent ones.
inline constexpr std::size_t kKeptBroadcasts = 1000;

// The tables of a new machine file.
extern const char* const kSchema;

// Reads the whole machine; a row that breaks the machine's shape makes the
// file corrupt. Runs inside a transaction so that it sees one commit.
// *lastSeq: the sequence number of the newest broadcast kept.
bool Load(sqlite3* db, MachineState* out, std::int64_t* lastSeq, std::string* error);

// Writes what differs between two states of the machine.
bool SaveChanges(sqlite3* db, const MachineState& before, const MachineState& after,
                 std::int64_t* lastSeq);

}  // namespace ps::sim
