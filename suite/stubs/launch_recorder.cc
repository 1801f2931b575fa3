// Stand-in for a program of the suite that the product starts (the console, the scanner, ...). It only
// records how it was started: one JSON line per start, appended to the file named by the environment
// variable BRENWICK_LAUNCH_LOG, then exits 0. Without the variable it exits 0 at once.
//
//   {"program":"halvorn","pid":4242,"argv":["source:popup","sett15","task912","tparam77"]}
//
// The line is written with one write on a file opened for appending, so lines of programs started
// at the same moment never interleave. Arguments are copied byte for byte in UTF-8; quotes,
// backslashes and control characters are escaped.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/text.h"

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

std::string LaunchRecord(const std::vector<std::string>& arguments) {
  std::string line = "{\"program\":";
  AppendJsonString(line, BRENWICK_STUB_PROGRAM);
  line.append(",\"pid\":").append(std::to_string(platform::CurrentProcessId())).append(",\"argv\":[");
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line.push_back(',');
    AppendJsonString(line, arguments[i]);
  }
  line.append("]}\n");
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<std::string> log_path = platform::GetEnvironmentVariable("BRENWICK_LAUNCH_LOG");
  if (!log_path || log_path->empty()) return 0;
  uint32_t error = 0;
  platform::File log =
      platform::File::OpenForWrite(platform::Utf8ToUtf16(*log_path), platform::File::Disposition::kAppend, &error);
  if (!log.IsOpen()) return 0;
  const std::string line = LaunchRecord(platform::ProgramArguments(argc, argv));
  size_t written = 0;
  const bool complete = log.Write(line.data(), line.size(), &written) == 0 && written == line.size();
  return log.Close() == 0 && complete ? 0 : 1;
}
