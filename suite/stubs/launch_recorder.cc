// Stand-in for a program of the suite that the product starts (the console, the scanner, ...). It only
// records how it was started: one JSON line per start, appended to the file named by the environment
// variable BRENWICK_LAUNCH_LOG, then exits 0. Without the variable it exits 0 at once.
//
//   {"program":"halvorn","pid":4242,"argv":["source:popup","sett15","task912","tparam77"]}
//
// The line is written with one write() on a file opened for appending, so lines of programs started
// at the same moment never interleave. Arguments are copied byte for byte (the product passes UTF-8);
// quotes, backslashes and control characters are escaped.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#ifndef BRENWICK_STUB_PROGRAM
#error "BRENWICK_STUB_PROGRAM names the program this stub stands in for"
#endif

namespace {

void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out.append(escaped);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

std::string LaunchRecord(int argc, char** argv) {
  std::string line = "{\"program\":";
  AppendJsonString(line, BRENWICK_STUB_PROGRAM);
  line.append(",\"pid\":").append(std::to_string(getpid())).append(",\"argv\":[");
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line.push_back(',');
    AppendJsonString(line, argv[i]);
  }
  line.append("]}\n");
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const char* log_path = std::getenv("BRENWICK_LAUNCH_LOG");
  if (log_path == nullptr || *log_path == '\0') return 0;
  const int fd = open(log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  const std::string line = LaunchRecord(argc, argv);
  const ssize_t written = write(fd, line.data(), line.size());
  close(fd);
  return written == static_cast<ssize_t>(line.size()) ? 0 : 1;
}
