/*
 * Opens the log file through spdlog, with a sink chosen by the settings, and passes each finished
 * line to it at a level that decides when it is flushed. Open builds the sink and logger and
 * returns null when spdlog throws; Write logs urgent lines at err, which the logger flushes at
 * once, and the rest at info, which wait for Flush.
 */
#include "log_file.h"

#include <filesystem>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>

namespace lethrin {

std::unique_ptr<LogFile> LogFile::Open(const Settings& settings) {
  const std::string file_name = std::filesystem::path(settings.path).string();
  const bool new_file = settings.mode == kModeNewFile;
  try {
    spdlog::sink_ptr sink;
    // A max_size of 0 means no limit, so the plain sink never rotates. In kModeNewFile the plain
    // sink truncates and the rotating one rotates on open, so writing starts in an empty file
    // either way.
    if (settings.max_size == 0) {
      sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file_name, /*truncate=*/new_file);
    } else {
      sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file_name, settings.max_size, kRotatedFiles,
                                                                    /*rotate_on_open=*/new_file);
    }
    // The library composes whole lines itself; the logger only stores them.
    auto logger = std::make_shared<spdlog::logger>("lethrin", std::move(sink));
    // Lines end in a line feed on every platform, so that logs compare across them.
    logger->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, "\n"));
    // Every level passes here, so all filtering is done by LogService.
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::err);
    return std::unique_ptr<LogFile>(new LogFile(std::move(logger)));
  } catch (const spdlog::spdlog_ex&) {
    // spdlog reports a file it cannot create or open as spdlog_ex.
    return nullptr;
  }
}

LogFile::LogFile(std::shared_ptr<spdlog::logger> logger) : logger_(std::move(logger)) {}

void LogFile::Write(std::string_view line, bool urgent) {
  logger_->log(urgent ? spdlog::level::err : spdlog::level::info, spdlog::string_view_t(line.data(), line.size()));
}

void LogFile::Flush() { logger_->flush(); }

}  // namespace lethrin
