#include "content/GameHud.h"

#include "combatants/CombatTypes.h"
#include "combatants/PlayerMovement.h"
#include "content/LabelPrefab.h"
#include "content/UiParts.h"
#include "hud/KillPop.h"
#include "hud/PlayerName.h"
#include "hud/SkillCooldown.h"
#include "hud/UIManager.h"
#include "match/Demo.h"
#include "match/SceneController.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {
constexpr Vec2 kCenter{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kTopLeft{0.0f, 1.0f};
constexpr Vec2 kTopRight{1.0f, 1.0f};
constexpr Vec2 kBottomRight{1.0f, 0.0f};
constexpr Vec2 kBottomLeft{0.0f, 0.0f};

// What only shows something is left out of the seeded run's state (its look changes
// frame by frame without being part of the play).
template <class T> T* PictureOnly(T* part) {
  part->gameObject().SetLayer(kViewLayer);
  return part;
}

// The skill button's cooldown read-out: the seconds left over the dimmed icon, and
// the flash and ring of its ready pop.
void BuildSkillCooldown(Button& skill) {
  GameObject& button = skill.gameObject();
  auto* look = button.AddComponent<SkillCooldown>();
  look->seconds = PictureOnly(ui::Label(button, "Seconds", "", kCenter, {0, 0}, {110, 110}, 54));
  look->seconds->outlineColor = {0.08f, 0.06f, 0.14f, 0.95f};
  look->readyFlash = PictureOnly(
      ui::Picture(button, "ReadyFlash", Sprite{}, kCenter, {0, 0}, {110, 110}, {1.0f, 1.0f, 0.92f, 0.85f}));
  look->readyFlash->cornerRadius = 18;
  look->readyRing = PictureOnly(ui::Picture(button, "ReadyRing", Sprite{"ui_ring"}, kCenter, {0, 0},
                                            {150, 150}, {1.0f, 0.9f, 0.45f, 1.0f}));
}

// "+1" over the player's cat for each kill credited to it.
void BuildKillPop(GameObject& canvas, GameObject& player) {
  GameObject* holder = canvas.CreateChild("KillPop");
  holder->SetLayer(kViewLayer);
  Text* text = PictureOnly(ui::Label(*holder, "PlusOne", "+1", kBottomLeft, {0, 0}, {140, 72}, 56));
  text->screenPosition = true;
  text->pivot = {0.5f, 0.0f};
  text->color = {1.0f, 0.86f, 0.3f, 1.0f}; // the player's own yellow
  text->outlineColor = {0.16f, 0.08f, 0.02f, 0.95f};
  holder->AddComponent<KillPop>()->Player = &player;
}

void BuildButtons(GameObject& canvas, SceneController& c, UIManager& hud) {
  GameObject* group = ui::Group(canvas, "UiButton");
  GameObject* outOfMatch = ui::Group(*group, "OutOfMatch");
  GameObject* lobby = ui::Group(*outOfMatch, "Lobby");
  ui::Press(*lobby, "BtnStart", "PLAY", kBottom, {0, 70}, {220, 70}, [&c] { c.Play(); })->shortcut =
      ButtonShortcut::Play;
  Button* settings =
      ui::Press(*lobby, "BtnSetting", "", kTopRight, {-50, -50}, {60, 60}, [&c] { c.btnSetting(); });
  settings->gameObject().AddComponent<Image>()->sprite = Sprite{"icon_settings"};
  ui::Press(*lobby, "BtnShop", "SHOP", kBottomRight, {-90, 60}, {130, 56}, [&c] { c.OpenShop(); });
  ui::Press(*lobby, "BtnRate", "RATE", kBottomLeft, {90, 60}, {130, 56}, [&c] { c.RateUs(); });
  GameObject* end = ui::Group(*outOfMatch, "End");
  ui::Press(*end, "BtnReplay", "PLAY AGAIN", kBottom, {0, 70}, {260, 70}, [&c] { c.PlayAgain(); })->shortcut =
      ButtonShortcut::Play;
  ui::Picture(*outOfMatch, "CoinIcon", Sprite{"icon_coin"}, kTopLeft, {44, -40}, {40, 40});
  hud.textCoinEnd = ui::Label(*outOfMatch, "CoinTotal", "0", kTopLeft, {110, -40}, {160, 40}, 28);

  GameObject* inMatch = ui::Group(*group, "InMatch");
  Button* skill =
      ui::Press(*inMatch, "BtnSkill", "", kBottomRight, {-90, 90}, {110, 110}, [&c] { c.ActiveSkill(); });
  skill->shortcut = ButtonShortcut::Skill;
  GameObject* skillObject = &skill->gameObject();
  Image* gauge = ui::Picture(*skillObject, "Gauge", Sprite{"icon_skill"}, kCenter, {0, 0}, {100, 100});
  gauge->fillMethod = FillMethod::Radial360;
  gauge->fillAmount = 0.0f;
  // While it cools down the icon shows dimmed under the sweep, so the button still says what it is.
  gauge->unfilledColor = {0.55f, 0.33f, 0.12f, 0.5f};
  BuildSkillCooldown(*skill);
  auto* pulse = skillObject->AddComponent<AnimationSwitch>();
  pulse->states = {{"ready", {-90, 90}, 1.1f, 1.0f, 0.3f}, {"idle", {-90, 90}, 1.0f, 1.0f, 0.3f}};
  GameObject* ready = ui::Panel(*inMatch, "SkillReady", kBottomRight, {-90, 90}, {130, 130});
  auto* readyImage = ready->AddComponent<Image>();
  readyImage->sprite = Sprite{"fx_skill_ready"};
  ready->SetActive(false);
  hud.btn_activeSkill = skillObject;
  hud.effectBtnSkill = ready;

  c.UiButton = group;
}

void BuildStartScreen(GameObject& canvas, const GameSceneConfig& config, SceneController& c, UIManager& hud) {
  GameObject* start = ui::Group(canvas, "UIStartGame");
  ui::Label(*start, "Title", "CAT ARENA", kTop, {0, -70}, {500, 80}, 56);
  InputField* name = ui::Field(*start, "InputName", "Your name", kTop, {0, -140}, {260, 44});
  name->text = config.startNameText;
  ui::EditMark(*name);
  hud.inputName = &name->gameObject();
  // The flag beside the name: the device language's country, another one per press.
  Image* flag = ui::Picture(*start, "LobbyFlag", Sprite{}, kTop, {-178, -140}, {54, 36});
  auto* demo = flag->gameObject().AddComponent<Demo>();
  flag->gameObject().AddComponent<Button>()->onClick = [demo] { demo->_Next(); };
  c.UIStartGame = start;

  GameObject* choose = ui::Panel(canvas, "ChooseSkin", kCenter, {0, -120}, {320, 60});
  ui::Press(*choose, "Prev", "<", {0.0f, 0.5f}, {30, 0}, {56, 56}, [&c] { c.PreviousSkin(); });
  ui::Press(*choose, "Next", ">", {1.0f, 0.5f}, {-30, 0}, {56, 56}, [&c] { c.NextSkin(); });
  ui::Label(*choose, "Counter", "1/8", kCenter, {0, 0}, {120, 40}, 26);
  c.ChooseSkin = choose;
}

void BuildSettings(GameObject& canvas, SceneController& c) {
  GameObject* holder = ui::Group(canvas, "SettingObj");
  GameObject* panel = ui::Panel(*holder, "Panel", kTopRight, {-50, 200}, {80, 180});
  auto* look = panel->AddComponent<Image>();
  look->cornerRadius = 16;
  look->color = {0.2f, 0.2f, 0.3f, 0.8f};
  auto* slide = panel->AddComponent<AnimationSwitch>();
  // Closed: above the screen edge; open: hanging under the settings button.
  slide->states = {{"active", {-50, -170}, 1.0f, 1.0f, 0.25f}, {"disactive", {-50, 200}, 1.0f, 1.0f, 0.25f}};
  Button* music =
      ui::Press(*panel, "BtnMusic", "", kCenter, {0, 40}, {60, 60}, [&c] { c.MusicController(false); });
  Button* sound =
      ui::Press(*panel, "BtnSound", "", kCenter, {0, -40}, {60, 60}, [&c] { c.SoundController(false); });
  music->gameObject().AddComponent<Image>();
  sound->gameObject().AddComponent<Image>();
  c.SettingObj = holder;
  c.btnMusic = &music->gameObject();
  c.btnSound = &sound->gameObject();
  c.musiscSprite = {Sprite{"icon_music_on"}, Sprite{"icon_music_off"}};
  c.soundSprite = {Sprite{"icon_sound_on"}, Sprite{"icon_sound_off"}};
}

void BuildMatchHud(GameObject& canvas, UIManager& hud, SceneController& c) {
  GameObject* play = ui::Group(canvas, "UiGamePlay");
  ui::Picture(*play, "KillIcon", Sprite{"icon_kill"}, kTopLeft, {40, -40}, {44, 44});
  hud.KillNumber = &ui::Label(*play, "KillNumber", "0", kTopLeft, {100, -40}, {80, 44}, 32)->gameObject();
  ui::Picture(*play, "AliveIcon", Sprite{"icon_alive"}, kTopRight, {-110, -40}, {44, 44});
  hud.textAlive = ui::Label(*play, "Alive", "0", kTopRight, {-50, -40}, {80, 44}, 32);
  c.UiGamePlay = play;

  GameObject* end = ui::Group(canvas, "UiGameEnd");
  // Along the top, so the preview cat (shown again after a loss) stands free below it.
  GameObject* result = ui::Panel(*end, "Result", kTop, {0, -95}, {460, 150});
  auto* card = result->AddComponent<Image>();
  card->cornerRadius = 24;
  card->color = {0.15f, 0.15f, 0.25f, 0.85f};
  ui::Label(*result, "Title", "RESULT", kTop, {0, -24}, {300, 40}, 30);
  ui::Label(*result, "Place", "1", kCenter, {-140, -2}, {120, 54}, 44);
  ui::Label(*result, "Kills", "0", kCenter, {0, -2}, {120, 54}, 40);
  ui::Label(*result, "Coins", "+0", kCenter, {140, -2}, {120, 54}, 40);
  // Captions after the values: the values keep their child indices 1 to 3.
  ui::Label(*result, "PlaceCaption", "RANK", kCenter, {-140, -46}, {120, 24}, 18);
  ui::Label(*result, "KillsCaption", "KILLS", kCenter, {0, -46}, {120, 24}, 18);
  ui::Label(*result, "CoinsCaption", "COINS", kCenter, {140, -46}, {120, 24}, 18);
  InputField* name = ui::Field(*end, "InputNameEnd", "Your name", kTop, {0, -205}, {260, 40});
  ui::EditMark(*name);
  hud.inputNameEnd = &name->gameObject();
  hud.UIGameEnd = end;
  c.UiGameEnd = end;
}

void BuildGuide(GameObject& canvas, SceneController& c) {
  GameObject* guide = ui::Group(canvas, "guideCanvas");
  auto* shade = guide->AddComponent<Image>();
  shade->color = {0, 0, 0, 0.55f};
  shade->raycastTarget = true; // it covers the screen: a tap on it reaches nothing under it
  // A card under what the guide says, so it reads as one page over the moving arena.
  GameObject* card = ui::Panel(*guide, "Card", kCenter, {0, 2}, {800, 350});
  auto* cardLook = card->AddComponent<Image>();
  cardLook->cornerRadius = 28;
  cardLook->color = {0.15f, 0.15f, 0.25f, 0.88f};
  ui::OnViewLayer(*card);
  ui::Label(*guide, "Text", "Drag anywhere to steer. Bump the other cats off the platform!", kCenter,
            {0, 110}, {700, 80}, 30);
  // The skill, as its button looks in the match, with what it does.
  GameObject* skill = ui::Group(*guide, "SkillLine");
  ui::SkillPicture(*skill, "SkillPicture", kCenter, {-250, 5}, 96);
  Text* line = ui::Label(*skill, "SkillText", "Tap the lightning to dash: you run faster and bump harder!",
                         kCenter, {50, 5}, {480, 80}, 26);
  line->align = TextAlign::Left;
  ui::OnViewLayer(*skill);
  // Enter or Start closes the guide the way it opened: the same key goes on to play.
  ui::Press(*guide, "BtnCloseGuide", "GOT IT", kCenter, {0, -110}, {200, 64}, [&c] {
    c.CloseGuide();
  })->shortcut = ButtonShortcut::Play;
  guide->SetActive(false);
  c.guideCanvas = guide;
}
} // namespace

GameObject* BuildGameHud(GameObject& parent, const GameSceneConfig& config, SceneController& controller,
                         UIManager& hud, GameObject& player) {
  GameObject* canvas = parent.CreateChild("GameCanvas");
  canvas->AddComponent<Canvas>()->sortOrder = 1;
  controller.gameCanvas = canvas;

  // The drag layer goes first so every other element draws and takes presses above it.
  GameObject* move = ui::Group(*canvas, "CanvasMove");
  auto* drag = move->AddComponent<DragReceiver>();
  if (auto* movement = player.GetComponent<PlayerMovement>())
    drag->onDrag = [movement](const DragGesture& g) { movement->On_Drag(g); };
  controller.CanvasMove = move;

  GameObject* label = canvas->AddChild(MakePlayerNameLabel());
  if (auto* name = label->GetComponent<PlayerName>()) name->Player = &player;
  BuildKillPop(*canvas, player);

  BuildStartScreen(*canvas, config, controller, hud);
  BuildMatchHud(*canvas, hud, controller);
  BuildButtons(*canvas, controller, hud);
  BuildSettings(*canvas, controller);
  BuildGuide(*canvas, controller);
  hud.debugText = &ui::Label(*canvas, "Debug", "", kBottomLeft, {120, 20}, {240, 24}, 14)->gameObject();
  return canvas;
}
