#pragma once
// File operations that fail on demand, whoever runs the test (root writes into read-only folders):
// the test program exports the platform's BrenwickFileFault (support/file_faults.cc, with
// ENABLE_EXPORTS), and a FileFault makes one operation fail with a Windows error number while it lives.

#include <cstdint>
#include <string>

namespace test {

class FileFault {
 public:
  // `operation` as platform/file.h names it ("open_for_write", "rename", "flush_folder").
  FileFault(std::string operation, uint32_t error);
  FileFault(const FileFault&) = delete;
  FileFault& operator=(const FileFault&) = delete;
  ~FileFault();

 private:
  std::string operation_;
};

}  // namespace test
