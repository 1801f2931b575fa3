#pragma once
// The SQLite database behind the registry. Every registry operation opens its own connection: threads
// never share one, a change of the chosen file takes effect at the next operation, and a file replaced
// or removed between operations is never read through a stale connection. Processes meet in the file
// itself (write-ahead log, busy time-out, immediate write transactions).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::posix {

// One prepared statement, finalised when the holder goes.
class RegistryStatement {
 public:
  RegistryStatement(RegistryStatement&& other) noexcept
      : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}
  RegistryStatement& operator=(RegistryStatement&&) = delete;
  RegistryStatement(const RegistryStatement&) = delete;
  RegistryStatement& operator=(const RegistryStatement&) = delete;
  ~RegistryStatement();

  // Parameters count from 1. Text is bound as UTF-16 code units (exact, whatever they hold); the bound
  // values are copied.
  RegistryStatement& Bind(int index, int64_t number);
  RegistryStatement& Bind(int index, std::span<const uint8_t> bytes);
  RegistryStatement& Bind(int index, std::u16string_view text);
  RegistryStatement& BindUtf8(int index, std::string_view text);

  // Runs to the next row: true when there is one; false when the statement is done or failed, with
  // `*error` set to 0 or to the failure.
  bool Step(uint32_t* error);
  int64_t ColumnNumber(int column) const;
  std::vector<uint8_t> ColumnBytes(int column) const;

 private:
  friend class RegistryConnection;
  RegistryStatement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  sqlite3* db_;
  sqlite3_stmt* statement_;
};

class RegistryConnection {
 public:
  enum class Purpose {
    kRead,   // opened read-only; a missing file or one without the tables is an empty registry (2)
    kWrite,  // creates the file and its folder when missing
  };

  RegistryConnection(RegistryConnection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  RegistryConnection& operator=(RegistryConnection&&) = delete;
  RegistryConnection(const RegistryConnection&) = delete;
  RegistryConnection& operator=(const RegistryConnection&) = delete;
  ~RegistryConnection();

  // Opens the database chosen for this operation, with its tables in place. On failure the connection
  // answered holds nothing and `*error` says why.
  static RegistryConnection Open(Purpose purpose, uint32_t* error);

  // Prepares `sql`; on failure `*error` is set and the statement must not be used.
  RegistryStatement Prepare(const char* sql, uint32_t* error);
  // Rows changed by the last statement that changed rows.
  int Changes() const;

  // A write transaction taken at once (BEGIN IMMEDIATE): waiting for other writers happens here, never
  // half-way through. Rolled back when the holder goes uncommitted.
  class WriteTransaction {
   public:
    WriteTransaction(RegistryConnection& connection, uint32_t* error);
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    ~WriteTransaction();
    uint32_t Commit();

   private:
    RegistryConnection& connection_;
    bool open_ = false;
  };

 private:
  explicit RegistryConnection(sqlite3* db) : db_(db) {}
  uint32_t Execute(const char* sql);
  // 0 when the registry's tables are there, 2 when not.
  uint32_t HasTables();
  sqlite3* db_;
};

}  // namespace platform::posix
