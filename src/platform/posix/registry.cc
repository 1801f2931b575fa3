/*
 * Reads and writes registry keys and values kept in a database, always matching keys and values by
 * their case-folded paths and names. Reads go through FindRow, which opens a read connection and
 * fetches at most one row. Writes go through Change, which opens a write connection and wraps the
 * work in one transaction. Each call opens its own connection, so calls share no state. The view
 * argument is ignored throughout.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cstring>

#include "host/errors.h"
#include "platform/posix/case_fold.h"
#include "platform/posix/registry_database.h"
#include "platform/registry_key_paths.h"
#include "platform/text.h"

namespace platform::registry {
namespace {

using posix::FoldCase;
using posix::RegistryConnection;
using posix::RegistryStatement;

// Lookups use the folded form, so spellings that differ only in letter case reach the same row.
std::u16string FoldedKeyPath(std::u16string_view key) { return FoldCase(KeyPath(key)); }

// The hive is stored as the integer value of its enum.
int64_t Number(Hive hive) { return static_cast<int64_t>(hive); }

// Runs a query that finds at most one row and hands the row to `read_row`; 2 when there is none.
template <class BindFn, class RowFn>
uint32_t FindRow(const char* sql, BindFn bind, RowFn read_row) {
  uint32_t error = winerr::kSuccess;
  RegistryConnection db = RegistryConnection::Open(RegistryConnection::Purpose::kRead, &error);
  if (error != winerr::kSuccess) return error;
  RegistryStatement query = db.Prepare(sql, &error);
  if (error != winerr::kSuccess) return error;
  bind(query);
  // A false Step with no error means no row matched. That case becomes kFileNotFound, as does a
  // read of a file that lacks the registry's tables.
  if (!query.Step(&error)) return error != winerr::kSuccess ? error : winerr::kFileNotFound;
  // read_row runs only when a row was found, so output arguments are left untouched on every
  // failure.
  read_row(query);
  return winerr::kSuccess;
}

// Runs `change` (which answers an error number) in one write transaction, committed when it succeeds.
template <class ChangeFn>
uint32_t Change(ChangeFn change) {
  uint32_t error = winerr::kSuccess;
  RegistryConnection db = RegistryConnection::Open(RegistryConnection::Purpose::kWrite, &error);
  if (error != winerr::kSuccess) return error;
  RegistryConnection::WriteTransaction transaction(db, &error);
  if (error != winerr::kSuccess) return error;
  // If change fails, the transaction's destructor rolls back, so a partial write never stays.
  error = change(db);
  // A successful change is only kept once Commit succeeds, and a failed commit's error is
  // returned.
  return error != winerr::kSuccess ? error : transaction.Commit();
}

// Runs one statement that returns no rows.
template <class BindFn>
uint32_t Run(RegistryConnection& db, const char* sql, BindFn bind) {
  uint32_t error = winerr::kSuccess;
  RegistryStatement statement = db.Prepare(sql, &error);
  if (error != winerr::kSuccess) return error;
  bind(statement);
  // Only the error matters here, since these statements return no rows.
  statement.Step(&error);
  return error;
}

}  // namespace

uint32_t OpenKey(Hive hive, std::u16string_view key, View /*view*/) {
  const std::u16string folded_path = FoldedKeyPath(key);
  // An empty folded path names the hive itself, so no query is made.
  if (folded_path.empty()) return winerr::kSuccess;  // the hive itself is always there
  return FindRow(
      "SELECT 1 FROM registry_keys WHERE hive = ?1 AND folded_path = ?2",
      [&](RegistryStatement& query) { query.Bind(1, Number(hive)).Bind(2, folded_path); },
      [](const RegistryStatement&) {});
}

uint32_t QueryValue(Hive hive, std::u16string_view key, std::u16string_view name, Value* value, View /*view*/) {
  return FindRow(
      "SELECT type, data FROM registry_values WHERE hive = ?1 AND folded_path = ?2 AND folded_name = ?3",
      [&](RegistryStatement& query) {
        query.Bind(1, Number(hive)).Bind(2, FoldedKeyPath(key)).Bind(3, FoldCase(name));
      },
      [&](const RegistryStatement& row) {
        value->type = static_cast<uint32_t>(row.ColumnNumber(0));
        value->data = row.ColumnBytes(1);
      });
}

uint32_t WriteValue(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t type,
                    std::span<const uint8_t> data, View /*view*/) {
  const std::vector<std::u16string> key_paths = KeyPaths(key);
  // The value's key is the last of the paths. If there are none, the value is stored under an
  // empty path, which is the hive itself.
  const std::u16string folded_path = key_paths.empty() ? std::u16string() : FoldCase(key_paths.back());
  return Change([&](RegistryConnection& db) {
    // Every path is inserted with INSERT OR IGNORE, so existing keys keep their written names
    // while missing ones are created.
    for (const std::u16string& path : key_paths) {
      const uint32_t error = Run(
          db, "INSERT OR IGNORE INTO registry_keys (hive, folded_path, path) VALUES (?1, ?2, ?3)",
          [&](RegistryStatement& insert) {
            insert.Bind(1, Number(hive)).Bind(2, FoldCase(path)).BindUtf8(3, Utf16ToUtf8(path));
          });
      if (error != winerr::kSuccess) return error;
    }
    // On conflict, only type and data change. For example, writing "Foo" and then "FOO" keeps the
    // name "Foo" with the newer data.
    return Run(db,
               "INSERT INTO registry_values (hive, folded_path, folded_name, name, type, data) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (hive, folded_path, folded_name) "
               "DO UPDATE SET type = excluded.type, data = excluded.data",
               [&](RegistryStatement& upsert) {
                 upsert.Bind(1, Number(hive))
                     .Bind(2, folded_path)
                     .Bind(3, FoldCase(name))
                     .BindUtf8(4, Utf16ToUtf8(name))
                     .Bind(5, static_cast<int64_t>(type))
                     .Bind(6, data);
               });
  });
}

uint32_t DeleteValue(Hive hive, std::u16string_view key, std::u16string_view name, View /*view*/) {
  return Change([&](RegistryConnection& db) {
    const uint32_t error =
        Run(db, "DELETE FROM registry_values WHERE hive = ?1 AND folded_path = ?2 AND folded_name = ?3",
            [&](RegistryStatement& remove) {
              remove.Bind(1, Number(hive)).Bind(2, FoldedKeyPath(key)).Bind(3, FoldCase(name));
            });
    if (error != winerr::kSuccess) return error;
    // Changes counts the rows the DELETE removed, so zero means the value did not exist.
    return db.Changes() == 0 ? winerr::kFileNotFound : winerr::kSuccess;
  });
}

}  // namespace platform::registry
