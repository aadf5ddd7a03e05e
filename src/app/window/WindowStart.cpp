#include "app/window/WindowStart.h"

#include "content/Scenes.h"
#include "content/art/ArtCatalog.h"
#include "content/art/SpriteLibrary.h"
#include "platform/engine.h"
#include "platform/sdl/GameWindow.h"

WindowStart StartInWindow(sdl::GameWindow& window, const sdl::WindowConfig& config,
                          const WindowSessionMaker& makeSession) {
  WindowStart start;
  if (!window.Open(config, &start.session.error)) return start;
  start.windowOpen = true;
  start.session = makeSession(window.toasts());
  if (!start.session.engine) return start;
  Engine& engine = *start.session.engine;
  const ImageDecoder images = engine.imageDecoder();
  window.SetSpriteResolver([images](std::string_view name) { return art::LoadSprite(name, images); });
  const art::ArtCatalog art = art::SharedArt();
  window.Preload(art.materials, art.meshes);
  window.Attach(engine);
  engine.scenes().LoadSceneNow(kBootstrapScene);
  return start;
}
