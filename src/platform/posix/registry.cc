#include "platform/registry.h"

#include <algorithm>
#include <cstring>

#include "host/errors.h"
#include "platform/posix/case_fold.h"
#include "platform/posix/registry_database.h"
#include "platform/text.h"

namespace platform::registry {
namespace {

using posix::FoldCase;
using posix::RegistryConnection;
using posix::RegistryStatement;

// The paths of a key and of the keys above it, shortest first. Empty parts are skipped, so
// "\\Software\\\\SetID\\" is the key "Software\\SetID"; the hive itself has no path.
std::vector<std::u16string> KeyPaths(std::u16string_view key) {
  std::vector<std::u16string> paths;
  std::u16string path;
  for (size_t start = 0; start <= key.size();) {
    const size_t end = std::min(key.find(u'\\', start), key.size());
    if (end > start) {
      if (!path.empty()) path += u'\\';
      path.append(key.substr(start, end - start));
      paths.push_back(path);
    }
    start = end + 1;
  }
  return paths;
}

std::u16string FoldedKeyPath(std::u16string_view key) {
  const std::vector<std::u16string> paths = KeyPaths(key);
  return paths.empty() ? std::u16string() : FoldCase(paths.back());
}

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
  if (!query.Step(&error)) return error != winerr::kSuccess ? error : winerr::kFileNotFound;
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
  error = change(db);
  return error != winerr::kSuccess ? error : transaction.Commit();
}

// Runs one statement that returns no rows.
template <class BindFn>
uint32_t Run(RegistryConnection& db, const char* sql, BindFn bind) {
  uint32_t error = winerr::kSuccess;
  RegistryStatement statement = db.Prepare(sql, &error);
  if (error != winerr::kSuccess) return error;
  bind(statement);
  statement.Step(&error);
  return error;
}

}  // namespace

uint32_t OpenKey(Hive hive, std::u16string_view key, View /*view*/) {
  const std::u16string folded_path = FoldedKeyPath(key);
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

uint32_t ReadString(Hive hive, std::u16string_view key, std::u16string_view name, std::u16string* text,
                    View view) {
  Value value;
  if (const uint32_t error = QueryValue(hive, key, name, &value, view); error != winerr::kSuccess) return error;
  if (value.type != kRegSz) return winerr::kInvalidData;
  // Whole characters only: an odd last byte belongs to none.
  std::u16string characters(value.data.size() / sizeof(char16_t), u'\0');
  std::copy_n(value.data.begin(), characters.size() * sizeof(char16_t), reinterpret_cast<uint8_t*>(characters.data()));
  // Writers normally store the terminator, but nothing forces them to.
  if (!characters.empty() && characters.back() == u'\0') characters.pop_back();
  *text = std::move(characters);
  return winerr::kSuccess;
}

uint32_t ReadDword(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t* number, View view) {
  Value value;
  if (const uint32_t error = QueryValue(hive, key, name, &value, view); error != winerr::kSuccess) return error;
  if (value.type != kRegDword || value.data.size() != sizeof(uint32_t)) return winerr::kInvalidData;
  std::memcpy(number, value.data.data(), sizeof(uint32_t));
  return winerr::kSuccess;
}

uint32_t WriteValue(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t type,
                    std::span<const uint8_t> data, View /*view*/) {
  const std::vector<std::u16string> key_paths = KeyPaths(key);
  const std::u16string folded_path = key_paths.empty() ? std::u16string() : FoldCase(key_paths.back());
  return Change([&](RegistryConnection& db) {
    for (const std::u16string& path : key_paths) {
      const uint32_t error = Run(
          db, "INSERT OR IGNORE INTO registry_keys (hive, folded_path, path) VALUES (?1, ?2, ?3)",
          [&](RegistryStatement& insert) {
            insert.Bind(1, Number(hive)).Bind(2, FoldCase(path)).BindUtf8(3, Utf16ToUtf8(path));
          });
      if (error != winerr::kSuccess) return error;
    }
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

uint32_t WriteString(Hive hive, std::u16string_view key, std::u16string_view name, std::u16string_view text,
                     View view) {
  const std::u16string terminated = std::u16string(text) + u'\0';
  const auto* bytes = reinterpret_cast<const uint8_t*>(terminated.data());
  return WriteValue(hive, key, name, kRegSz, std::span(bytes, terminated.size() * sizeof(char16_t)), view);
}

uint32_t WriteDword(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t number, View view) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&number);
  return WriteValue(hive, key, name, kRegDword, std::span(bytes, sizeof number), view);
}

uint32_t DeleteValue(Hive hive, std::u16string_view key, std::u16string_view name, View /*view*/) {
  return Change([&](RegistryConnection& db) {
    const uint32_t error =
        Run(db, "DELETE FROM registry_values WHERE hive = ?1 AND folded_path = ?2 AND folded_name = ?3",
            [&](RegistryStatement& remove) {
              remove.Bind(1, Number(hive)).Bind(2, FoldedKeyPath(key)).Bind(3, FoldCase(name));
            });
    if (error != winerr::kSuccess) return error;
    return db.Changes() == 0 ? winerr::kFileNotFound : winerr::kSuccess;
  });
}

}  // namespace platform::registry
