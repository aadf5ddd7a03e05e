#include "platform/log.h"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>

bool SetLogLevel(std::string_view name) {
  const auto level = spdlog::level::from_str(std::string(name));
  // from_str answers "off" for names it does not know.
  if (level == spdlog::level::off && name != "off") return false;
  spdlog::set_level(level);
  return true;
}

LogCapture::LogCapture()
    : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096)),
      previousLevel_(spdlog::default_logger()->level()) {
  sink_->set_pattern("%v");
  sink_->set_level(spdlog::level::trace);
  spdlog::default_logger()->sinks().push_back(sink_);
  // Other sinks keep their own level; the logger must pass everything to ours.
  for (auto& sink : spdlog::default_logger()->sinks())
    if (sink != sink_ && sink->level() < previousLevel_) sink->set_level(previousLevel_);
  spdlog::default_logger()->set_level(spdlog::level::trace);
}

LogCapture::~LogCapture() {
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  spdlog::default_logger()->set_level(previousLevel_);
}

std::vector<std::string> LogCapture::Lines() const { return sink_->last_formatted(); }

bool LogCapture::Contains(std::string_view message) const { return Count(message) > 0; }

int LogCapture::Count(std::string_view message) const {
  int n = 0;
  for (const auto& line : Lines()) {
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (text == message) ++n;
  }
  return n;
}

void LogCapture::Clear() {
  // ringbuffer_sink has no clear; a fresh one in its place does the same.
  auto& sinks = spdlog::default_logger()->sinks();
  auto fresh = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
  fresh->set_pattern("%v");
  std::replace(sinks.begin(), sinks.end(), std::static_pointer_cast<spdlog::sinks::sink>(sink_),
               std::static_pointer_cast<spdlog::sinks::sink>(fresh));
  sink_ = fresh;
}
