#pragma once
// The cross-promotion panel: picks a promoted app from the promo configuration,
// prepares its local video while hidden, and may show it at a match end.
#include "platform/scene.h"
#include "platform/timing.h"

#include <string>
#include <vector>

class RawImage;
class VideoPlayer;

class StreamVideo : public Behaviour {
public:
  class SuggestApp {
  public:
    class AppDetail {
    public:
      std::string app_title;
      std::string app_des;
      std::string url_video;
      std::string video_name;
      std::string app_id_android;
      std::string app_id_ios;
      template <class V> void Visit(V& v) {
        v("app_title", app_title);
        v("app_des", app_des);
        v("url_video", url_video);
        v("video_name", video_name);
        v("app_id_android", app_id_android);
        v("app_id_ios", app_id_ios);
      }
    };
    std::string enable_suggest;
    int app_default = -1;
    std::vector<AppDetail> app_detail;
    int max_frequency = 0;
    int frequency = 0;
    template <class V> void Visit(V& v) {
      v("enable_suggest", enable_suggest);
      v("app_default", app_default);
      v("app_detail", app_detail);
      v("max_frequency", max_frequency);
      v("frequency", frequency);
    }
  };
  using AppDetail = SuggestApp::AppDetail;

  RawImage* image = nullptr; // configured
  std::string url_video;
  std::string app_id_android;
  std::string app_id_ios;
  VideoPlayer* videoPlayer = nullptr;
  std::string app_title;
  std::string app_des;
  std::string enable_suggest = "false";
  int app_default = -1;
  int frequency = 0;
  int max_frequency = 0;
  SuggestApp suggests;
  bool isplay = false;
  int index_app = -1;
  std::vector<int> app_installed;
  std::string appPath;
  float screenRefResolution = 960;
  // The shown panel's x from the canvas's left, reference pixels: at the right edge.
  float InViewX() const { return screenRefResolution - 260; }

  void StopVideo();
  void PlayVideoOnReady();
  // The panel stands where PlayVideoOnReady shows it (StopVideo parks it off screen).
  bool PanelInView() const;
  void StartingPlayVideo();
  RoutineFrame playVideo();
  void ActiveVideoChild(const std::string& app_title, const std::string& app_des);
  void DisActiveVideoChild();
  void EndReached(VideoPlayer& vp);
  void OpenAppRef();
  bool IsAppInstalled(const std::string& bundleID);
  void FetchData();

  // Takes a configuration: `suggests` and the four mirrored fields.
  void ApplyConfig(const SuggestApp& config);

  void OnCreate() override;
  void OnStart() override;

private:
  // Deletes this app's old videos from the video folder; `current` stays.
  void CleanUpOldVideos(const std::string& current);
  // The video folder relative to the data folder ("Video/").
  std::string videoFolder_;
};
