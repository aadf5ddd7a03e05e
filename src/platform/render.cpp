#include "platform/render.h"

#include "platform/engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

void Texture::Resize(int w, int h) {
  width = w;
  height = h;
  rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u, 0);
  Touch();
}

void Texture::ReleasePixels() {
  if (!remakeable || !remake_ || painter) return;
  std::vector<uint8_t>().swap(rgba);
  painter = std::move(remake_);
  remake_ = nullptr;
}

Vec3 Camera::ViewPosition() const { return gameObject().position() + viewOffset; }

Quat Camera::ViewRotation() const {
  const Quat framed = viewTurn * gameObject().rotation();
  return viewShake == Vec3(0.0f) ? framed : framed * maths::Euler(viewShake);
}

float Camera::ViewFieldOfView() const {
  if (viewZoom == 1.0f || viewZoom <= 0.0f) return fieldOfView;
  const float half = std::tan(fieldOfView * maths::kDeg2Rad * 0.5f) / viewZoom;
  return 2.0f * std::atan(half) * maths::kRad2Deg;
}

bool Texture::EnsurePixels() {
  if (painter) {
    // Moved out first: the painter may resize this texture, and runs only once.
    std::function<void(Texture&)> paint = std::move(painter);
    painter = nullptr;
    paint(*this);
    if (remakeable) remake_ = std::move(paint);
  }
  return width > 0 && height > 0 &&
         rgba.size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
}

Mat4 Camera::ViewMatrix() const {
  const Vec3 eye = ViewPosition();
  const Quat r = ViewRotation();
  // The world is left-handed (right = up x forward, +x for forward +z), so the view
  // and projection must be too: right-handed ones would put the camera's local +x
  // on the left of the picture and mirror everything on screen.
  return glm::lookAtLH(eye, eye + r * maths::kForward, r * maths::kUp);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  const Mat4 p = glm::perspectiveLH_NO(ViewFieldOfView() * maths::kDeg2Rad, aspect, nearClip, farClip);
  if (viewShift == Vec2(0.0f)) return p;
  return glm::translate(Mat4(1.0f), Vec3(viewShift, 0.0f)) * p;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const {
  const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  const Vec4 clip = ProjectionMatrix(aspect) * ViewMatrix() * Vec4(world, 1.0f);
  const Vec3 toPoint = world - ViewPosition();
  const float depth = glm::dot(toPoint, ViewRotation() * maths::kForward);
  if (std::abs(clip.w) < 1e-6f) return {0, 0, depth};
  const Vec3 ndc = Vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, depth};
}

void ParticleEffect::Play() {
  playing_ = true;
  elapsed_ = 0;
  // Visual variety only: not drawn from the game's random source.
  seed_ = seed_ * 1664525u + 1013904223u;
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::OnEnable() {
  // Effects shown by activation (kill celebrations) start on their own.
  if (!playing_) Play();
}

void ParticleEffect::OnUpdate() {
  if (!playing_) return;
  elapsed_ += engine().time().deltaTime();
  if (elapsed_ < duration) return;
  if (loop) {
    elapsed_ = 0;
    return;
  }
  playing_ = false;
  if (hideWhenDone) gameObject().SetActive(false);
}

void Trail::OnEnable() { Clear(); }

void Trail::OnLateUpdate() {
  now_ += engine().time().deltaTime();
  while (count_ > 0 && now_ - sample(0).time > lifetime) {
    first_ = (first_ + 1) % kMaxSamples;
    --count_;
  }
  if (!emitting) return;
  const Vec3 p = gameObject().position();
  if (count_ > 0 && glm::length(p - sample(count_ - 1).position) < minSpacing) {
    // Standing (nearly) still: the newest point stays fresh instead of a new one.
    samples_[static_cast<size_t>((first_ + count_ - 1) % kMaxSamples)].time = now_;
    return;
  }
  if (count_ == kMaxSamples) {
    first_ = (first_ + 1) % kMaxSamples;
    --count_;
  }
  samples_[static_cast<size_t>((first_ + count_) % kMaxSamples)] = {p, now_};
  ++count_;
}
