/*
 * Lets page JavaScript query and press the running game. SetPageHook publishes
 * window.catarenaTest, whose functions call the exported C functions, and these forward to the
 * installed WebTestHook and return JSON text or a number. AfterFrame notices the frame on which a
 * match ends and stores its result and place, which StateJson reports later. The other queries
 * read the scene or the window's UI layout and convert drawable pixels to CSS pixels through
 * CssPerPixel. Names and texts from the page travel through one shared buffer, filled just before
 * the export that reads it is called.
 */
#include "app/WebTestHook.h"

#include "combatants/EnemyPool.h"
#include "hud/UIManager.h"
#include "match/GameManager.h"
#include "match/Infomation.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/gl/UiLayout.h"
#include "platform/render.h"
#include "platform/sdl/FontAtlas.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/ToastOverlay.h"
#include "platform/ui.h"
#include "platform/video.h"
#include "platform/web/WebDevice.h"
#include "platform/web/WebVideo.h"
#include "promo/StreamVideo.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

// Set by InstallInPage and not owned; while it is null the exports answer with their fallback
// values.
WebTestHook* installed = nullptr;
// withName in SetPageHook passes 256 as the limit, terminator included, so this size and that
// number must change together.
char nameBuffer[256];

// Counts 0 when the manager or its pool is absent, which makes Rank answer 1.
int BotsInPlay(const SceneController& sc) {
  return sc.gameManager && sc.gameManager->enemyPool
             ? static_cast<int>(sc.gameManager->enemyPool->listUsed.size())
             : 0;
}

bool PlayerAlive(const SceneController& sc) { return sc.playerInfor && !sc.playerInfor->isDead; }

// The place the player holds: first on a win, else behind every bot still in play.
int Rank(const SceneController& sc) { return sc.isWin ? 1 : BotsInPlay(sc) + 1; }

// The order of the tests decides: the end flags come first, so a finished match reports its result
// even if isPLay or isDemo is still set. "countdown" is what remains when no flag is set.
const char* SceneName(const SceneController* sc) {
  if (!sc) return "lobby";
  if (sc->isWin) return "won";
  if (sc->isGameOver) return "lost";
  if (sc->isPLay) return "playing";
  if (sc->isDemo) return sc->guideCanvas && sc->guideCanvas->activeInHierarchy() ? "guide" : "lobby";
  return "countdown";
}

// clang-format off
EM_JS(void, SetPageHook, (), {
  const withName = (text) => stringToUTF8(String(text), _catarena_test_name_buffer(), 256);
  window.catarenaTest = {
    state: () => JSON.parse(UTF8ToString(_catarena_test_state())),
    click: (name) => { withName(name); return _catarena_test_click() != 0; },
    buttons: () => JSON.parse(UTF8ToString(_catarena_test_buttons())),
    missingGlyphs: (text) => { withName(text); return _catarena_test_missing_glyphs(); },
    fields: () => JSON.parse(UTF8ToString(_catarena_test_fields())),
    hud: () => JSON.parse(UTF8ToString(_catarena_test_hud())),
  };
});
// clang-format on

} // namespace

extern "C" {
// The page reads the returned pointer after this function is done, so the text lives in a static
// string. It holds until the next call of the same export, which may reuse the memory; the three
// exports below work alike.
EMSCRIPTEN_KEEPALIVE const char* catarena_test_state() {
  static std::string copy;
  copy = installed ? installed->StateJson() : std::string("null");
  return copy.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* catarena_test_buttons() {
  static std::string copy;
  copy = installed ? installed->ButtonsJson() : std::string("[]");
  return copy.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* catarena_test_fields() {
  static std::string copy;
  copy = installed ? installed->FieldsJson() : std::string("[]");
  return copy.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* catarena_test_hud() {
  static std::string copy;
  copy = installed ? installed->HudJson() : std::string("null");
  return copy.c_str();
}
// The answer is -1 both without a hook and when the hook has no fonts ready.
EMSCRIPTEN_KEEPALIVE int catarena_test_missing_glyphs() {
  // Ends the text inside the buffer whatever the page wrote there.
  nameBuffer[sizeof nameBuffer - 1] = '\0';
  return installed ? installed->MissingGlyphs(nameBuffer) : -1;
}
EMSCRIPTEN_KEEPALIVE char* catarena_test_name_buffer() { return nameBuffer; }
EMSCRIPTEN_KEEPALIVE int catarena_test_click() {
  nameBuffer[sizeof nameBuffer - 1] = '\0';
  return installed && installed->Click(nameBuffer) ? 1 : 0;
}
}

// Returns null while no such object or component is found, so callers test the result.
SceneController* WebTestHook::Controller() {
  // Found again only when the game scene was replaced (play again loads a new one).
  if (!controller_)
    if (GameObject* o = engine_.scenes().FindObject("SceneController"))
      controller_ = o->GetComponent<SceneController>();
  return controller_.get();
}

bool WebTestHook::AfterFrame() {
  SceneController* sc = Controller();
  const bool ended = sc && (sc->isWin || sc->isGameOver);
  // Only the change from running to ended counts, so an end screen that stays up for 200 frames is
  // still one match. A frame without a controller clears ended_ too, ready for the next match.
  const bool justEnded = ended && !ended_;
  ended_ = ended;
  if (!justEnded) return false;
  WebMatchRecord r;
  r.result = sc->isWin ? "win" : "loss";
  r.kills = sc->playerInfor ? sc->playerInfor->countKill : 0;
  r.coins = UIManager::Reward(Rank(*sc), r.kills);
  // Kept because the bot list can change after the end; StateJson reports this place as long as
  // ended_ is true.
  endRank_ = Rank(*sc);
  lastMatch_ = r;
  ++matchesEnded_;
  return true;
}

bool WebTestHook::Click(const std::string& name) {
  GameObject* o = engine_.scenes().FindObject(name);
  Button* b = o && o->activeInHierarchy() ? o->GetComponent<Button>() : nullptr;
  if (!b || !b->isActiveAndEnabled() || !b->interactable) return false;
  // The press is only queued here, so true means accepted for the queue and not that the button
  // has already acted.
  engine_.QueueClick(b);
  return true;
}

std::string WebTestHook::StateJson() {
  SceneController* sc = Controller();
  const Vec2 drawable = window_.drawableSize();
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const Vec2 k = CssPerPixel();
  // The device's own ratio (the canvas's drawing buffer is capped below it: PageScreen.h).
  const double dpr = EM_ASM_DOUBLE({ return window.devicePixelRatio || 1; });

  // A world point through the game camera, in CSS pixels from the canvas's top left.
  const Camera* camera = sc && sc->cameraObj ? sc->cameraObj->GetComponent<Camera>() : nullptr;
  // Gives 0, 0 and false without a camera or a drawable. Otherwise x and y are set even for a
  // point out of view, and the result tells whether it lies in front of the camera and inside the
  // canvas. Screen y grows upward and page y downward: with a drawable 1000 high shown at 500 CSS
  // pixels, a point at y 800 lands at (1000 - 800) * 0.5 = 100.
  auto project = [&](const Vec3& world, float& x, float& y) {
    if (!camera || drawable.x <= 0 || drawable.y <= 0) {
      x = y = 0;
      return false;
    }
    const Vec3 s = camera->WorldToScreenPoint(world, drawable);
    x = s.x * k.x;
    y = (drawable.y - s.y) * k.y;
    return s.z > 0 && x >= 0 && y >= 0 && x <= cssW && y <= cssH;
  };
  float px = 0, py = 0, cx = 0, cy = 0;
  // The position is projected only for an active player; otherwise px and py stay 0.
  const bool playerOn =
      sc && sc->Player && sc->Player->activeInHierarchy() && project(sc->Player->position(), px, py);
  const bool centreOn = project(Vec3(0.0f), cx, cy);

  bool promoVisible = false, promoPlaying = false;
  CssRect picture;
  if (sc && sc->streamVideo) {
    StreamVideo& promo = *sc->streamVideo;
    const GameObject& panel = promo.gameObject();
    // The child count is tested before GetChild(0) is reached.
    promoVisible = panel.activeInHierarchy() && panel.childCount() > 0 && panel.GetChild(0)->activeSelf() &&
                   promo.PanelInView();
    promoPlaying = promo.videoPlayer && promo.videoPlayer->isPlaying();
    if (promo.image) picture = RectOnPage(&promo.image->gameObject());
  }

  // Starts as the bare JSON word null, which stands in the snapshot until a first match has ended.
  char last[128] = "null";
  if (lastMatch_)
    std::snprintf(last, sizeof last, R"({"result":"%s","kills":%d,"coins":%d})", lastMatch_->result.c_str(),
                  lastMatch_->kills, lastMatch_->coins);
  // The toasts on the screen now, as the player reads them.
  std::string toasts = "[";
  for (const sdl::ToastOverlay::Toast& t : window_.toasts().toasts()) {
    if (t.shownAt < 0) continue;
    if (toasts.size() > 1) toasts += ',';
    toasts += '"';
    // Quotes and backslashes are escaped and control characters dropped, since a JSON string
    // cannot hold them raw. The cast keeps UTF-8 bytes above 0x7F, which a signed char would turn
    // negative and so lose.
    for (const char c : t.text)
      if (c == '"' || c == '\\')
        toasts += '\\', toasts += c;
      else if (static_cast<unsigned char>(c) >= 0x20)
        toasts += c;
    toasts += '"';
  }
  toasts += ']';
  const auto* device = dynamic_cast<const WebDevice*>(&engine_.device());

  char out[1024];
  // The format stops right after the "toasts" key because the toast list has no fixed length and
  // is appended outside the buffer. A new field must go before that key.
  std::snprintf(
      out, sizeof out,
      R"({"frame":%lld,"gameTime":%.4f,"paused":%s,"scene":"%s","coins":%d,"kills":%d,"rank":%d,"alive":%d,)"
      R"("matchesEnded":%d,"lastMatch":%s,"player":{"x":%.2f,"y":%.2f,"onScreen":%s},)"
      R"("arenaCentre":{"x":%.2f,"y":%.2f,"onScreen":%s},)"
      R"("canvas":{"width":%.2f,"height":%.2f,"dpr":%.4f,"drawableWidth":%d,"drawableHeight":%d},)"
      R"("promo":{"visible":%s,"playing":%s,"framesShown":%lld,)"
      R"("picture":{"x":%.1f,"y":%.1f,"width":%.1f,"height":%.1f}},"notificationsAsked":%d,"toasts":)",
      static_cast<long long>(engine_.time().frameCount()), engine_.time().time(),
      engine_.paused() ? "true" : "false", SceneName(sc), engine_.store().GetInt("key_coin"),
      sc && sc->playerInfor ? sc->playerInfor->countKill : 0, sc ? (ended_ ? endRank_ : Rank(*sc)) : 0,
      sc ? BotsInPlay(*sc) + (PlayerAlive(*sc) ? 1 : 0) : 0, matchesEnded_, last, px, py,
      playerOn ? "true" : "false", cx, cy, centreOn ? "true" : "false", cssW, cssH, dpr,
      static_cast<int>(drawable.x), static_cast<int>(drawable.y), promoVisible ? "true" : "false",
      promoPlaying ? "true" : "false", WebVideoFramesUploaded(), picture.x, picture.y, picture.width,
      picture.height, device ? device->notificationsAsked() : -1);
  json_ = out;
  json_ += toasts;
  json_ += '}';
  return json_;
}

Vec2 WebTestHook::CssPerPixel() const {
  const Vec2 drawable = window_.drawableSize();
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  // A drawable 2000 wide on a canvas of 1000 CSS pixels gives 0.5. A size of zero on either side
  // gives 1, which avoids a division by zero.
  return {cssW > 0 && drawable.x > 0 ? static_cast<float>(cssW) / drawable.x : 1.0f,
          cssH > 0 && drawable.y > 0 ? static_cast<float>(cssH) / drawable.y : 1.0f};
}

WebTestHook::CssRect WebTestHook::ToPage(const gl::UiRect& rect) const {
  const Vec2 k = CssPerPixel();
  // Layout pixels have their origin bottom left; the page's top left.
  const float top = window_.drawableSize().y - rect.max.y;
  // The rectangle's upper edge becomes its page y: with a drawable 1000 high, max.y 900 and a
  // scale of 0.5, top is 100 and y is 50.
  return {rect.min.x * k.x, top * k.y, rect.size().x * k.x, rect.size().y * k.y};
}

WebTestHook::CssRect WebTestHook::RectOnPage(const GameObject* object) const {
  // Takes the first node of the object; without a layout or a match the result is the zero
  // rectangle.
  if (const gl::UiLayout* layout = window_.layout(); layout && object)
    for (const gl::UiNode& node : layout->nodes())
      if (node.object == object) return ToPage(node.rect);
  return {};
}

std::string WebTestHook::FieldsJson() const {
  nlohmann::json out = nlohmann::json::array();
  const Vec2 screen = window_.drawableSize();
  if (const gl::UiLayout* layout = window_.layout())
    for (const gl::UiNode& node : layout->nodes()) {
      auto* field = node.object ? node.object->GetComponent<InputField>() : nullptr;
      if (!field || node.label || node.alpha <= 0 || !field->isActiveAndEnabled()) continue;
      // A field that only touches an edge from outside is left out, while a partly visible one is
      // kept with its full rectangle, so x or y may be negative.
      if (node.rect.max.x <= 0 || node.rect.max.y <= 0 || node.rect.min.x >= screen.x ||
          node.rect.min.y >= screen.y)
        continue;
      const CssRect r = ToPage(node.rect);
      out.push_back({{"name", node.object->name()},
                     {"x", r.x},
                     {"y", r.y},
                     {"width", r.width},
                     {"height", r.height},
                     {"text", field->text},
                     {"composition", field->composition},
                     {"focused", field->focused}});
    }
  // The replace handler writes a substitute character for invalid UTF-8 in the typed text, where
  // the default handler would throw.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string WebTestHook::HudJson() {
  SceneController* sc = Controller();
  UIManager* hud = sc ? sc->uiManager : nullptr;
  // Stays 0 when the HUD, the button's first child or its Image is absent; a fillAmount of 0.25
  // reads as 25.
  float gauge = 0;
  if (hud && hud->btn_activeSkill && hud->btn_activeSkill->childCount() > 0)
    if (auto* image = hud->btn_activeSkill->GetChild(0)->GetComponent<Image>())
      gauge = image->fillAmount * 100;
  const nlohmann::json out = {
      {"skillGauge", gauge},
      {"skillActive", sc && sc->playerInfor && sc->playerInfor->activeSkill},
      {"storedName", hud ? engine_.store().GetString(hud->key_player_name) : std::string()}};
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int WebTestHook::MissingGlyphs(const std::string& text) {
  sdl::FontAtlas* fonts = window_.fonts();
  // -1 keeps "no fonts to ask" apart from 0, "no glyph is missing".
  if (!fonts || !fonts->ready()) return -1;
  fonts->TrimShapes();
  return fonts->Shape(text, 24, false).missing;
}

std::string WebTestHook::ButtonsJson() const {
  // Every button the last frame drew on the screen and a press would reach (a panel
  // slid out of view parks its buttons wholly off the screen).
  std::string out = "[";
  const Vec2 screen = window_.drawableSize();
  if (const gl::UiLayout* layout = window_.layout())
    for (const gl::UiNode& node : layout->nodes()) {
      auto* button = node.object ? node.object->GetComponent<Button>() : nullptr;
      // Requires the same button state as Click, and also that the node was drawn with some
      // opacity.
      if (!button || node.label || node.alpha <= 0 || !button->isActiveAndEnabled() || !button->interactable)
        continue;
      const bool onScreen = node.rect.max.x > 0 && node.rect.max.y > 0 && node.rect.min.x < screen.x &&
                            node.rect.min.y < screen.y;
      if (!onScreen) continue;
      const CssRect r = ToPage(node.rect);
      if (r.width <= 0 || r.height <= 0) continue;
      char item[256];
      // The list starts as "[", so a length above 1 means an item is already there and a comma is
      // due.
      std::snprintf(item, sizeof item, R"(%s{"name":"%s","x":%.1f,"y":%.1f,"width":%.1f,"height":%.1f})",
                    out.size() > 1 ? "," : "", node.object->name().c_str(), r.x, r.y, r.width, r.height);
      out += item;
    }
  out += "]";
  return out;
}

void WebTestHook::InstallInPage() {
  // Set before the page object exists, so its functions find the hook from their first call.
  installed = this;
  SetPageHook();
}
