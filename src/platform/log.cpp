#include "platform/log.h"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <cstdio>

namespace {
// Length of the well-formed UTF-8 sequence at the start of `s` and its code point;
// 0 when it is not one (overlong forms, surrogates and cut sequences included).
size_t Utf8Sequence(std::string_view s, char32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}
} // namespace

std::string LogSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char hex[16];
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      if (c == '\\') out += '\\';
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    switch (c) {
    case '\n':
      out += "\\n";
      ++i;
      continue;
    case '\r':
      out += "\\r";
      ++i;
      continue;
    case '\t':
      out += "\\t";
      ++i;
      continue;
    default:
      break;
    }
    char32_t code = 0;
    const size_t length = c >= 0x80 ? Utf8Sequence(text.substr(i), code) : 0;
    if (length == 0) { // a C0 control, DEL or a byte that is not UTF-8
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
      ++i;
    } else if (code < 0xA0 || code == 0x2028 || code == 0x2029) { // C1 controls, line separators
      std::snprintf(hex, sizeof hex, "\\u{%04X}", static_cast<unsigned>(code));
      out += hex;
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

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
