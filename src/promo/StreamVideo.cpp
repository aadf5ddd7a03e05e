#include "promo/StreamVideo.h"

#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/video.h"
#include "promo/StoreLinks.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {
constexpr const char* kVideoFolder = "Video";
constexpr std::uintmax_t kMaxConfigBytes = 1 << 20;

// A video name is a bare file name: anything that could reach outside the video
// folder is refused.
bool IsSafeVideoName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\") != std::string::npos) return false;
  if (name.find('\0') != std::string::npos) return false;
  if (name.find("..") != std::string::npos) return false;
  return true;
}

enum class ConfigRead { Read, Missing, TooLarge, Unreadable };

ConfigRead ReadSmallFile(const std::filesystem::path& path, std::string& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return ConfigRead::Missing;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return ConfigRead::Unreadable;
  if (size > kMaxConfigBytes) return ConfigRead::TooLarge;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ConfigRead::Unreadable;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return ConfigRead::Unreadable;
  out = text.str();
  return ConfigRead::Read;
}

bool IsVideoExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "mp4" || ext == "m4v" || ext == "mov" || ext == "3gp" || ext == "3g2";
}

// An Android package id: two or more dot-separated names, each a letter followed by
// letters, digits or underscores.
bool IsPackageId(std::string_view id) {
  int names = 0;
  size_t start = 0;
  while (start <= id.size()) {
    const size_t end = std::min(id.find('.', start), id.size());
    const std::string_view part = id.substr(start, end - start);
    if (part.empty() || !std::isalpha(static_cast<unsigned char>(part[0]))) return false;
    for (const char c : part)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    ++names;
    start = end + 1;
  }
  return names >= 2;
}

// Videos of an app are named "<package id>_<version>" ("com.promo.app0_v1").
constexpr char kVideoVersionSeparator = '_';

// `name` is a video file of the app `id`: its id, the separator, a video extension.
bool IsVideoOf(std::string_view name, std::string_view id) {
  return name.size() > id.size() + 1 && name.substr(0, id.size()) == id &&
         name[id.size()] == kVideoVersionSeparator && IsVideoExtension(name);
}

void SetPanelPosition(GameObject& panel, const Vec3& p) {
  panel.SetLocalPosition(p);
  if (auto* ui = panel.GetComponent<UiElement>()) ui->position = Vec2(p.x, p.y);
}
} // namespace

void StreamVideo::OnCreate() {
  app_installed.clear();
  suggests = SuggestApp{};
  videoPlayer = GetComponent<VideoPlayer>();
  // The promo's sound follows the game's sound switch.
  if (videoPlayer) videoPlayer->muteFlag = &SceneController::isMuteSound;
  Files& files = engine().files();
  videoFolder_ = std::string(kVideoFolder) + "/";
  appPath = files.rootText().empty() ? std::string() : files.rootText() + videoFolder_;
  if (!files.root().empty() && !files.DirectoryExists(kVideoFolder)) files.CreateDirectory(kVideoFolder);
  FetchData();
}

void StreamVideo::OnStart() {
  if (videoPlayer) videoPlayer->loopPointReached = [this](VideoPlayer& vp) { EndReached(vp); };
}

void StreamVideo::FetchData() {
  const std::filesystem::path given = engine().config().promoConfig;
  const std::filesystem::path path = given.empty() ? engine().files().Resolve("promo.json") : given;
  std::string text;
  // One line says why there is no configuration; the promo then stays off.
  switch (path.empty() ? ConfigRead::Missing : ReadSmallFile(path, text)) {
  case ConfigRead::Read:
    break;
  case ConfigRead::Missing:
    if (!given.empty())
      spdlog::warn("StreamVideo: promo configuration '{}' not found", LogSafe(given.string()));
    return;
  case ConfigRead::TooLarge:
    spdlog::warn("StreamVideo: promo configuration '{}' is too large (over {} bytes); promo off",
                 LogSafe(path.string()), kMaxConfigBytes);
    return;
  case ConfigRead::Unreadable:
    spdlog::warn("StreamVideo: promo configuration '{}' is unreadable; promo off", LogSafe(path.string()));
    return;
  }
  SuggestApp config;
  if (!json::Read(text, config)) {
    spdlog::warn("StreamVideo: promo configuration '{}' is malformed; promo off", LogSafe(path.string()));
    return;
  }
  ApplyConfig(config);
}

void StreamVideo::ApplyConfig(const SuggestApp& config) {
  suggests = config;
  enable_suggest = config.enable_suggest;
  app_default = config.app_default;
  frequency = config.frequency;
  max_frequency = config.max_frequency;
}

void StreamVideo::StopVideo() {
  SetPanelPosition(gameObject(), Vec3(-1000, -10000, -1000));
  if (!engine().device().IsNetworkReachable()) return;
  if (isActiveAndEnabled()) {
    if (videoPlayer) videoPlayer->Stop();
    isplay = false;
    DisActiveVideoChild();
    StartingPlayVideo();
  } else {
    SetEnabled(true);
  }
}

void StreamVideo::PlayVideoOnReady() {
  const int roll = engine().random().Range(0, max_frequency);
  spdlog::info("Stream video frequency {}", roll);
  if (!videoPlayer || !videoPlayer->isPrepared() || frequency < roll) return;
  SetPanelPosition(gameObject(), Vec3(InViewX(), 0, 0));
  if (image) image->texture = videoPlayer->texture();
  videoPlayer->Play();
  videoPlayer->isLooping = true;
  spdlog::info("Done Playing Video");
}

bool StreamVideo::PanelInView() const {
  const auto* place = gameObject().GetComponent<UiElement>();
  return place && place->position.x == InViewX();
}

void StreamVideo::StartingPlayVideo() {
  if (isplay || enable_suggest != "true") return;
  const int n = static_cast<int>(suggests.app_detail.size());
  // Only distinct valid indices count, so a bad skip list can neither hide a
  // playable app nor keep the choice going round for ever.
  std::vector<int> skip;
  for (int i : app_installed)
    if (i >= 0 && i < n && std::find(skip.begin(), skip.end(), i) == skip.end()) skip.push_back(i);
  if (static_cast<int>(skip.size()) >= n) {
    spdlog::info("StreamVideo: All App installed");
    return;
  }
  int defaultApp = app_default;
  if (defaultApp != -1 && (defaultApp < 0 || defaultApp >= n)) {
    spdlog::warn("StreamVideo: app_default {} is not an app index; rotating", defaultApp);
    defaultApp = -1;
  }
  while (true) {
    index_app = (index_app + 1) % n;
    if (index_app < 0) index_app = 0; // an index set from outside
    if (defaultApp != -1) {
      index_app = defaultApp;
      break;
    }
    if (std::find(skip.begin(), skip.end(), index_app) == skip.end()) break;
    spdlog::info("Stream video: app installed with bunder Id: {}",
                 LogSafe(suggests.app_detail[index_app].app_id_android));
  }
  const AppDetail& app = suggests.app_detail[static_cast<size_t>(index_app)];
  app_title = app.app_title;
  app_des = app.app_des;
  app_id_android = app.app_id_android;
  app_id_ios = app.app_id_ios;
  if (!IsSafeVideoName(app.video_name)) {
    spdlog::warn("StreamVideo: refused video name '{}'", LogSafe(app.video_name));
    url_video.clear();
    return;
  }
  const std::string fileName = app.video_name + ".mp4";
  url_video = appPath + fileName;

  CleanUpOldVideos(fileName);

  if (!engine().files().FileExists(videoFolder_ + fileName)) return;
  ActiveVideoChild(app_title, app_des);
  engine().device().SetKeepRunningInBackground(true);
  isplay = true;
  StartRoutine(playVideo());
}

void StreamVideo::CleanUpOldVideos(const std::string& current) {
  // Old files of this app go; its current one and every file of another app stay.
  // Only names in the video folder are looked at. Ids share prefixes
  // ("com.promo.app" and "com.promo.app_lite"), so a name that is another
  // configured app's video by a longer id, or is any app's current video, stays.
  // The id must be a real package id, so "." or "com" cannot match a whole folder.
  if (!IsPackageId(app_id_android)) {
    if (!app_id_android.empty())
      spdlog::warn("StreamVideo: '{}' is not a package id; old videos kept", LogSafe(app_id_android));
    return;
  }
  Files& files = engine().files();
  for (const std::string& name : files.ListFiles(kVideoFolder)) {
    if (name == current || !IsVideoOf(name, app_id_android)) continue;
    bool another = false;
    for (const AppDetail& other : suggests.app_detail) {
      another |= other.video_name + ".mp4" == name;
      another |= other.app_id_android.size() > app_id_android.size() && IsVideoOf(name, other.app_id_android);
    }
    if (!another && files.FileExists(videoFolder_ + name)) files.DeleteFile(videoFolder_ + name);
  }
}

RoutineFrame StreamVideo::playVideo() {
  if (!videoPlayer) co_return;
  videoPlayer->playOnAwake = false;
  videoPlayer->url = url_video;
  // A linked video folder or file must not make the player read outside the data folder.
  videoPlayer->folder = engine().files().root();
  videoPlayer->audioTrackEnabled = true;
  videoPlayer->Prepare();
  while (!videoPlayer->isPrepared()) {
    if (videoPlayer->failed()) {
      spdlog::warn("StreamVideo: cannot prepare video '{}'", LogSafe(url_video));
      isplay = false;
      co_return;
    }
    co_await NextFrame();
  }
  spdlog::info("Done Preparing Video");
  videoPlayer->Pause();
}

void StreamVideo::ActiveVideoChild(const std::string& title, const std::string& des) {
  GameObject& panel = gameObject();
  for (int i = 0; i < panel.childCount(); ++i) panel.GetChild(i)->SetActive(true);
  if (panel.childCount() > 4)
    if (auto* text = panel.GetChild(4)->GetComponent<Text>()) text->text = des;
  if (panel.childCount() > 5)
    if (auto* text = panel.GetChild(5)->GetComponent<Text>()) text->text = title;
}

void StreamVideo::DisActiveVideoChild() {
  isplay = false;
  GameObject& panel = gameObject();
  for (int i = 0; i < panel.childCount(); ++i) panel.GetChild(i)->SetActive(false);
}

void StreamVideo::EndReached(VideoPlayer&) { isplay = false; }

void StreamVideo::OpenAppRef() { engine().device().OpenURL(storelinks::AndroidDetailsUrl(app_id_android)); }

bool StreamVideo::IsAppInstalled(const std::string& bundleID) {
  spdlog::info(" ********LaunchOtherApp ");
  return engine().device().HasLaunchIntentForPackage(bundleID);
}
