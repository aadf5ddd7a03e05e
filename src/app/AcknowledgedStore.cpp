/*
 * Wraps a Store so that its writes leave a trail in a separate append-only file. A write is first
 * announced there as a "set" line, then passed to the wrapped store, and gets an "ack" line once
 * that store reports it saved. Writes reported as not saved are held in memory and acknowledged
 * with the next call that succeeds. Reads and listeners go straight through. The parser at the end
 * turns one such line back into phase, kind, key and value.
 */
#include "app/AcknowledgedStore.h"

#include "platform/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Keys and values may hold any byte; tabs, newlines and backslashes are escaped so a
// line stays a line.
void Escape(std::string& out, std::string_view text) {
  // The backslash has to be escaped as well: otherwise a key holding a real backslash followed by
  // t would read back as a tab.
  for (const char c : text) {
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
    }
  }
}

// Reverses Escape. An unknown escape or a lone backslash at the end gives false, with out left
// holding what was decoded up to there.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
    case '\\':
      out += '\\';
      break;
    case 't':
      out += '\t';
      break;
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    default:
      return false;
    }
  }
  return true;
}

class AcknowledgedStore final : public Store {
public:
  AcknowledgedStore(std::unique_ptr<Store> inner, int fd) : inner_(std::move(inner)), fd_(fd) {}
  ~AcknowledgedStore() override { close(fd_); }
  // The object owns fd_ and closes it in its destructor, so a copy would close the same descriptor
  // twice.
  AcknowledgedStore(const AcknowledgedStore&) = delete;
  AcknowledgedStore& operator=(const AcknowledgedStore&) = delete;

  int GetInt(std::string_view key) override { return inner_->GetInt(key); }
  std::string GetString(std::string_view key) override { return inner_->GetString(key); }
  bool HasKey(std::string_view key) override { return inner_->HasKey(key); }

  bool SetInt(std::string_view key, int value) override {
    const std::string text = std::to_string(value);
    Report("set", 'i', key, text);
    return Acknowledge(inner_->SetInt(key, value), 'i', key, text);
  }
  // Announced as the total it should make; acknowledged with the total the store then holds.
  // With one writer on the file the two are the same.
  bool AddInt(std::string_view key, int delta) override {
    // Summed as long long so the addition cannot overflow: a stored 2147483647 plus 1 is announced
    // as 2147483647 after the clamp.
    const long long sum = static_cast<long long>(inner_->GetInt(key)) + delta;
    Report("set", 'i', key, std::to_string(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
    const bool saved = inner_->AddInt(key, delta);
    return Acknowledge(saved, 'i', key, std::to_string(inner_->GetInt(key)));
  }
  bool SetString(std::string_view key, std::string_view value) override {
    Report("set", 's', key, value);
    return Acknowledge(inner_->SetString(key, value), 's', key, value);
  }
  bool DeleteKey(std::string_view key) override {
    Report("set", 'd', key, {});
    return Acknowledge(inner_->DeleteKey(key), 'd', key, {});
  }
  // Flush has no line of its own; success only releases the acks still waiting.
  bool Flush() override { return Acknowledge(inner_->Flush(), 0, {}, {}); }
  StoreProblem problem() const override { return inner_->problem(); }
  void SetProblemListener(std::function<void(StoreProblem)> listener) override {
    inner_->SetProblemListener(std::move(listener));
  }
  void SetWriteListener(std::function<void()> listener) override {
    inner_->SetWriteListener(std::move(listener));
  }

private:
  std::unique_ptr<Store> inner_;
  int fd_;
  std::string line_;
  // Writes the store kept for later: a later call that reaches the file saves them too.
  struct Waiting {
    char kind;
    std::string key, value;
  };
  // Kept in call order, which is the order their acks are written in.
  std::vector<Waiting> waiting_;

  // Only a write that reached the file is acknowledged; one that did not waits for the next
  // that does (the store saves its queue with it, in order). `kind` 0: no write of its own.
  bool Acknowledge(bool saved, char kind, std::string_view key, std::string_view value) {
    if (!saved) {
      if (kind) waiting_.push_back({kind, std::string(key), std::string(value)});
      return false;
    }
    // Older writes go first. If a=1 was not saved and a=2 then is, the file reads set 1, set 2,
    // ack 1, ack 2.
    for (const Waiting& w : waiting_) Report("ack", w.kind, w.key, w.value);
    waiting_.clear();
    if (kind) Report("ack", kind, key, value);
    return true;
  }

  // Appends one line of four tab-separated fields and syncs it before returning, so an
  // announcement is synced before the wrapped store is asked to write. A failure here is only
  // logged; the store's write still goes ahead.
  void Report(const char* phase, char kind, std::string_view key, std::string_view value) {
    line_.assign(phase);
    line_ += '\t';
    line_ += kind;
    line_ += '\t';
    Escape(line_, key);
    line_ += '\t';
    Escape(line_, value);
    line_ += '\n';
    // write may take only part of the line or be interrupted by a signal, so the loop carries on
    // from the first byte not yet written.
    size_t off = 0;
    while (off < line_.size()) {
      const ssize_t n = write(fd_, line_.data() + off, line_.size() - off);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        spdlog::error("store acks: write failed: {}", std::strerror(errno));
        return;
      }
      off += static_cast<size_t>(n);
    }
    if (fdatasync(fd_) != 0) spdlog::error("store acks: sync failed: {}", std::strerror(errno));
  }
};

} // namespace

// If the file cannot be opened, the caller gets the inner store back unwrapped: it works as
// before, with no trail.
std::unique_ptr<Store> MakeAcknowledgedStore(std::unique_ptr<Store> inner,
                                             const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    spdlog::error("store acks: cannot open {}: {}", file.string(), std::strerror(errno));
    return inner;
  }
  return std::make_unique<AcknowledgedStore>(std::move(inner), fd);
}

// Expects the line without its newline, which would otherwise end up in the value. For
// "set\ti\tkey_coin\t5" the tabs are at 3, 5 and 14, giving kind "i", key "key_coin" and value
// "5". On false, out may already be partly overwritten.
bool ParseStoreWriteLine(std::string_view line, StoreWriteLine& out) {
  const size_t a = line.find('\t');
  if (a == std::string_view::npos) return false;
  const size_t b = line.find('\t', a + 1);
  if (b == std::string_view::npos) return false;
  const size_t c = line.find('\t', b + 1);
  // Exactly three tabs are accepted; tabs inside a key or value were escaped, so a fourth means
  // the line is malformed.
  if (c == std::string_view::npos || line.find('\t', c + 1) != std::string_view::npos) return false;
  const std::string_view phase = line.substr(0, a), kind = line.substr(a + 1, b - a - 1);
  if (phase == "set")
    out.phase = StoreWriteLine::Phase::Set;
  else if (phase == "ack")
    out.phase = StoreWriteLine::Phase::Ack;
  else
    return false;
  if (kind == "i")
    out.kind = StoreWriteLine::Kind::Int;
  else if (kind == "s")
    out.kind = StoreWriteLine::Kind::String;
  else if (kind == "d")
    out.kind = StoreWriteLine::Kind::Delete;
  else
    return false;
  return Unescape(line.substr(b + 1, c - b - 1), out.key) && Unescape(line.substr(c + 1), out.value);
}
