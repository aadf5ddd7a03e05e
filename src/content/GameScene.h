#pragma once
class Scene;
// Everything of a match under "SceneController".
void BuildGameScene(Scene& scene);
