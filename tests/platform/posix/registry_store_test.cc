/*
 * Checks the registry's SQLite store on Linux: which database file an operation uses when the host
 * names none, and that a read never creates, converts or waits on that file. The fixture points
 * the host's hook at a per-test path. Tests here set the hook to null so the environment chooses,
 * or point it at a folder so every operation fails. Other tests open the database directly with
 * SQLite to set its journal mode or to hold an exclusive lock.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/registry_fixture.h"

// The registry's SQLite store on Linux: where the database file is, and what a read does to it.
namespace {

using namespace test;
using reg::Hive;

// Sets or removes an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  // The old value is saved before the change so the destructor can put it back; a null value
  // removes the variable instead of setting it.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  }
  // A variable that was unset before the test is unset again, not left set to an empty string.
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name passed in must outlive the object; the literals used
  // here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(RegistryTest, MissingDatabaseIsAnEmptyRegistryAndIsNotCreatedByReading) {
  std::u16string text;
  EXPECT_EQ(reg::ReadString(Hive::kUsers, u".DEFAULT\\Software\\SetID", u"wslibsite_lang", &text), kFileNotFound);
  EXPECT_EQ(reg::OpenKey(Hive::kUsers, u".DEFAULT"), kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(RegistryTest, WithoutTheHostTheEnvironmentChooses) {
  // With the hook cleared, the store falls back to BRENWICK_REGISTRY_DB, and with that unset, to
  // brenwick/registry.db under XDG_CONFIG_HOME; the write also has to create the missing "named"
  // folder.
  g_chosen_registry = nullptr;
  const std::string named = (folder_ / "named" / "registry.db").string();
  {
    const ScopedVariable variable("BRENWICK_REGISTRY_DB", named.c_str());
    ASSERT_EQ(reg::WriteDword(Hive::kUsers, u"Key", u"where", 1), 0u);
  }
  EXPECT_TRUE(std::filesystem::exists(named));
  {
    const ScopedVariable variable("BRENWICK_REGISTRY_DB", nullptr);
    const ScopedVariable config("XDG_CONFIG_HOME", folder_.path().c_str());
    ASSERT_EQ(reg::WriteDword(Hive::kUsers, u"Key", u"where", 2), 0u);
  }
  const std::string standard = (folder_ / "brenwick" / "registry.db").string();
  EXPECT_TRUE(std::filesystem::exists(standard));
  // Each file is chosen again through the hook and read back, 1 from the named file and 2 from the
  // standard one, which shows the two writes went to different databases.
  for (const auto& [path, expected] : {std::pair(named, 1u), std::pair(standard, 2u)}) {
    Choose(path);
    uint32_t read = 0;
    ASSERT_EQ(reg::ReadDword(Hive::kUsers, u"Key", u"where", &read), 0u);
    EXPECT_EQ(read, expected);
  }
}

TEST_F(RegistryTest, AStoreThatCannotBeOpenedFailsEveryOperation) {
  const std::string folder = folder_.path().string();
  Choose(folder);  // a folder, not a database file
  uint32_t read = 0;
  // Access denied, as for any folder opened as a file; a read is not mistaken for an empty registry.
  EXPECT_EQ(reg::WriteDword(Hive::kUsers, u"Key", u"value", 1), kAccessDenied);
  EXPECT_EQ(reg::ReadDword(Hive::kUsers, u"Key", u"value", &read), kAccessDenied);
}

TEST_F(RegistryTest, ReadingChangesNothingInTheFile) {
  { std::ofstream touch(path_); }
  uint32_t read = 0;
  EXPECT_EQ(reg::ReadDword(Hive::kUsers, u"Key", u"value", &read), kFileNotFound);
  EXPECT_EQ(std::filesystem::file_size(path_), 0u) << "an empty file is not made into a database";
  EXPECT_EQ(reg::OpenKey(Hive::kUsers, u"Key"), kFileNotFound);
  EXPECT_EQ(std::filesystem::file_size(path_), 0u);

  ASSERT_EQ(reg::WriteDword(Hive::kUsers, u"Key", u"value", 7), 0u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // Puts the database in rollback-journal mode, so a later -wal file could only come from the
  // read.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_EQ(reg::ReadDword(Hive::kUsers, u"Key", u"value", &read), 0u);
  EXPECT_EQ(read, 7u);
  EXPECT_FALSE(std::filesystem::exists(path_ + "-wal")) << "a read does not switch the database to a write-ahead log";
}

TEST_F(RegistryTest, AReadOfALockedDatabaseAnswersATimeOut) {
  ASSERT_EQ(reg::WriteDword(Hive::kUsers, u"Key", u"value", 7), 0u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // BEGIN EXCLUSIVE holds the lock until the ROLLBACK below; the read must give up with 1460
  // rather than block, and the same read succeeds once the lock is gone.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  uint32_t read = 0;
  EXPECT_EQ(reg::ReadDword(Hive::kUsers, u"Key", u"value", &read), 1460u);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(reg::ReadDword(Hive::kUsers, u"Key", u"value", &read), 0u);
}

}  // namespace
