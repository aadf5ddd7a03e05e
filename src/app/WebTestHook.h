#pragma once
// The page's view of the running game: follows each match to its end (the result,
// kills and coins of the last one, how many have ended) and, for the page's tests,
// answers window.catarenaTest.state() with a snapshot of what the player sees and
// click(name) with a press through the engine's click path. Reading changes nothing.
#include "platform/scene.h"

#include <optional>
#include <string>

class Engine;
class SceneController;
namespace gl {
struct UiRect;
}
namespace sdl {
class GameWindow;
}

struct WebMatchRecord {
  std::string result; // "win" or "loss"
  int kills = 0;
  int coins = 0; // what the match paid
};

class WebTestHook {
public:
  WebTestHook(Engine& engine, sdl::GameWindow& window) : engine_(engine), window_(window) {}

  // Call after every frame; true on the frame a match ended.
  bool AfterFrame();
  const std::optional<WebMatchRecord>& lastMatch() const { return lastMatch_; }
  int matchesEnded() const { return matchesEnded_; }

  // The snapshot as a JSON object (docs/web.md lists its fields).
  std::string StateJson();
  // The active, interactable buttons the last frame drew: [{name, x, y, width, height}]
  // in CSS pixels from the canvas's top left.
  std::string ButtonsJson() const;
  // The input fields the last frame drew on the screen: [{name, x, y, width, height, text,
  // composition, focused}], CSS pixels from the canvas's top left.
  std::string FieldsJson() const;
  // What the match's HUD shows and the store keeps of it: {skillGauge (0 to 100, the
  // skill button's fill), skillActive, storedName}.
  std::string HudJson();
  // Glyphs of `text` that no loaded font has (drawn as boxes); -1 without fonts.
  int MissingGlyphs(const std::string& text);
  // Queues a click on the active, interactable button of that object name.
  bool Click(const std::string& name);

  // Sets window.catarenaTest; the hook must live as long as the page.
  void InstallInPage();

private:
  Engine& engine_;
  sdl::GameWindow& window_;
  Handle<SceneController> controller_;
  bool ended_ = false;
  int matchesEnded_ = 0;
  int endRank_ = 0; // the place when the current match ended, kept while its end shows
  std::optional<WebMatchRecord> lastMatch_;
  std::string json_;

  struct CssRect {
    float x = 0, y = 0, width = 0, height = 0;
  };
  // CSS pixels of the canvas per drawable pixel, across and down.
  Vec2 CssPerPixel() const;
  CssRect ToPage(const gl::UiRect& rect) const;
  // Where the last frame drew an object of the interface, in CSS pixels (empty: nowhere).
  CssRect RectOnPage(const GameObject* object) const;
  SceneController* Controller();
};
