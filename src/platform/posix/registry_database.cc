#include "platform/posix/registry_database.h"

#include <sqlite3.h>

#include <filesystem>

#include "host/errors.h"
#include "platform/posix/errno_to_win.h"
#include "platform/posix/registry_path.h"

namespace platform::posix {
namespace {

constexpr uint32_t kDiskFull = 112;
constexpr uint32_t kRegistryCorrupt = 1015;
constexpr uint32_t kRegistryIoFailed = 1016;

// How long a write waits for another connection (thread or process) to finish its write. A read waits
// only a moment: readers of the write-ahead log never wait for writers, and a database another program
// keeps locked must not stall the product; the read then answers 1460 and the value counts as missing.
constexpr int kWriteBusyTimeoutMs = 10000;
constexpr int kReadBusyTimeoutMs = 100;

// Keys and values are found by their folded names (blobs of UTF-16 code units); the names as written are
// kept beside them for people reading the file.
constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE IF NOT EXISTS registry_keys (
  hive INTEGER NOT NULL,
  folded_path BLOB NOT NULL,
  path TEXT NOT NULL,
  PRIMARY KEY (hive, folded_path)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS registry_values (
  hive INTEGER NOT NULL,
  folded_path BLOB NOT NULL,
  folded_name BLOB NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY (hive, folded_path, folded_name)
) WITHOUT ROWID;
)sql";

// SQLite binds an empty blob or text given a null pointer as NULL, which no stored value may be.
const void* NonNull(const void* data) {
  static constexpr uint8_t kEmpty = 0;
  return data != nullptr ? data : &kEmpty;
}

uint32_t WinErrorFromSqlite(sqlite3* db, int result) {
  switch (result & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return winerr::kSuccess;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return winerr::kTimeout;  // still locked when the busy time-out ran out
    case SQLITE_NOMEM: return winerr::kOutOfMemory;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return winerr::kAccessDenied;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return kRegistryCorrupt;
    case SQLITE_FULL: return kDiskFull;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
      // The system's reason when it gave one: ENOENT, no database yet (an empty registry when reading);
      // EISDIR, a folder where the file should be.
      const int system_error = db != nullptr ? sqlite3_system_errno(db) : 0;
      return system_error != 0 ? WinErrorFromErrno(system_error) : kRegistryIoFailed;
    }
    default: return kRegistryIoFailed;
  }
}

}  // namespace

RegistryStatement::~RegistryStatement() { sqlite3_finalize(statement_); }

RegistryStatement& RegistryStatement::Bind(int index, int64_t number) {
  sqlite3_bind_int64(statement_, index, number);
  return *this;
}

RegistryStatement& RegistryStatement::Bind(int index, std::span<const uint8_t> bytes) {
  sqlite3_bind_blob64(statement_, index, NonNull(bytes.data()), bytes.size(), SQLITE_TRANSIENT);
  return *this;
}

RegistryStatement& RegistryStatement::Bind(int index, std::u16string_view text) {
  return Bind(index, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(char16_t)));
}

RegistryStatement& RegistryStatement::BindUtf8(int index, std::string_view text) {
  sqlite3_bind_text64(statement_, index, static_cast<const char*>(NonNull(text.data())), text.size(), SQLITE_TRANSIENT,
                      SQLITE_UTF8);
  return *this;
}

bool RegistryStatement::Step(uint32_t* error) {
  const int result = sqlite3_step(statement_);
  *error = result == SQLITE_ROW || result == SQLITE_DONE ? winerr::kSuccess : WinErrorFromSqlite(db_, result);
  return result == SQLITE_ROW;
}

int64_t RegistryStatement::ColumnNumber(int column) const { return sqlite3_column_int64(statement_, column); }

std::vector<uint8_t> RegistryStatement::ColumnBytes(int column) const {
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

RegistryConnection::~RegistryConnection() { sqlite3_close_v2(db_); }

RegistryConnection RegistryConnection::Open(Purpose purpose, uint32_t* error) {
  const std::string path = RegistryDatabasePath();
  if (path.empty()) {
    *error = winerr::kPathNotFound;
    return RegistryConnection(nullptr);
  }
  const bool write = purpose == Purpose::kWrite;
  int flags = (write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  if (write) {
    // A folder that cannot be made shows as the open's failure below.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  }
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  RegistryConnection connection(db);  // SQLite hands out a connection to close even when opening fails
  *error = result == SQLITE_OK ? winerr::kSuccess : WinErrorFromSqlite(db, result);
  if (*error == winerr::kSuccess) {
    sqlite3_busy_timeout(db, write ? kWriteBusyTimeoutMs : kReadBusyTimeoutMs);
    // Reading creates nothing: a file without the registry's tables is an empty registry.
    *error = write ? connection.Execute(kSchema) : connection.HasTables();
  }
  return *error == winerr::kSuccess ? std::move(connection) : RegistryConnection(nullptr);
}

uint32_t RegistryConnection::HasTables() {
  uint32_t error = winerr::kSuccess;
  RegistryStatement query =
      Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'registry_values'", &error);
  if (error != winerr::kSuccess) return error;
  if (query.Step(&error)) return winerr::kSuccess;
  return error != winerr::kSuccess ? error : winerr::kFileNotFound;
}

RegistryStatement RegistryConnection::Prepare(const char* sql, uint32_t* error) {
  sqlite3_stmt* statement = nullptr;
  const int result = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
  *error = WinErrorFromSqlite(db_, result);
  return RegistryStatement(db_, statement);
}

int RegistryConnection::Changes() const { return sqlite3_changes(db_); }

uint32_t RegistryConnection::Execute(const char* sql) {
  return WinErrorFromSqlite(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

RegistryConnection::WriteTransaction::WriteTransaction(RegistryConnection& connection, uint32_t* error)
    : connection_(connection) {
  *error = connection_.Execute("BEGIN IMMEDIATE");
  open_ = *error == winerr::kSuccess;
}

RegistryConnection::WriteTransaction::~WriteTransaction() {
  if (open_) connection_.Execute("ROLLBACK");
}

uint32_t RegistryConnection::WriteTransaction::Commit() {
  const uint32_t error = connection_.Execute("COMMIT");
  open_ = error != winerr::kSuccess;  // a failed COMMIT leaves the transaction open to roll back
  return error;
}

}  // namespace platform::posix
