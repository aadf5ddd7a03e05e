// Audio books without a device: a channel "plays" for its clip's length on the
// caller's clock, so the game behaves the same with or without sound.
#include "platform/audio.h"
#include "platform/audio_backend.h"

#include <vector>

namespace {

class SilentBackend final : public AudioBackend {
public:
  SilentBackend(int channels, int reserved) : channels_(static_cast<size_t>(channels)), reserved_(reserved) {}

  // A negative channel asks for a free one; an explicit channel is taken over even while its clip
  // still plays. Returns -1 when none is free or the index is past the end.
  int Play(int channel, const AudioClip& clip, bool loop, int, double now) override {
    const int ch = channel >= 0 ? channel : FreeChannel(now);
    if (ch < 0 || ch >= static_cast<int>(channels_.size())) return -1;
    // The length is read once, here: a 2 s clip started at now = 10 stops playing at 12.
    channels_[static_cast<size_t>(ch)] = {&clip, now + clip.length(), loop};
    return ch;
  }
  void Halt(int channel) override {
    if (valid(channel)) channels_[static_cast<size_t>(channel)] = {};
  }
  bool Playing(int channel, double now) const override {
    if (!valid(channel)) return false;
    const Entry& e = channels_[static_cast<size_t>(channel)];
    // A looping entry ignores its end and lasts until Halt or another Play replaces it.
    return e.clip && (e.loop || now < e.end);
  }
  void SetVolume(int, int) override {}
  bool outputting() const override { return false; }

private:
  struct Entry {
    const AudioClip* clip = nullptr;
    double end = 0;
    bool loop = false;
  };
  std::vector<Entry> channels_;
  int reserved_;

  bool valid(int ch) const { return ch >= 0 && ch < static_cast<int>(channels_.size()); }
  // Channels below reserved_ are skipped, so only an explicit index reaches them: with 8 channels
  // and 2 reserved, the search covers 2 to 7.
  int FreeChannel(double now) const {
    for (int ch = reserved_; ch < static_cast<int>(channels_.size()); ++ch)
      if (!Playing(ch, now)) return ch;
    return -1;
  }
};

} // namespace

std::unique_ptr<AudioBackend> MakeSilentBackend(int channels, int reserved) {
  return std::make_unique<SilentBackend>(channels, reserved);
}
