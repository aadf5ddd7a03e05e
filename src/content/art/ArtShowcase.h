#pragma once
// A stand-alone arena built only from the generated art: a platform, thirteen
// cats in every skin and accessory, effects, name labels and a HUD-like canvas.
// The render benchmark measures a full match's picture with it, and it is a quick
// way to look at the art without playing.
class Scene;

namespace art {

struct ShowcaseOptions {
  int cats = 13;
  int platformShape = 0; // PlatformShape
  int floor = 0;         // FloorMaterials index
  bool labels = true;
  bool hud = true;
  bool closeUp = false; // the camera in front of the cats, looking at their faces
  bool stage = false;   // a preview cat on its stand over the arena, as the lobby shows it
                        // (objects "PreviewStand" and "StandView", inactive without it)
  // A match's worst moment for the hit and skill effects: the view shaking, a contact
  // ring and a knock-off burst playing, three cats dashing, a "+1" showing.
  bool hitEffects = true;
};

void BuildArtShowcase(Scene& scene, const ShowcaseOptions& options = {});
// Shows or hides the hit and skill effects of a showcase built with them.
void ShowHitEffects(Scene& scene, bool shown);

} // namespace art
