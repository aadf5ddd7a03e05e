#pragma once
// The camera whose projection places the floating labels.
class Camera;
class Scene;

namespace labels {
inline constexpr const char* kMainCamera = "Main Camera";
// The camera on the object named kMainCamera, else the first camera in the
// scene, active ones first; null when there is none.
Camera* FindCamera(const Scene& scene);
} // namespace labels
