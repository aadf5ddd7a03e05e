#pragma once
// Image files into RGBA textures (render.h). Decoding is the platform's: it hands the
// engine a decoder (platform.h; the desktop's and the page's read through SDL2_image,
// sdl/ImageFiles.h), Engine::imageDecoder(). Without one every load fails, logged once.
#include <filesystem>
#include <memory>

class Texture;

using ImageDecoder = std::shared_ptr<Texture> (*)(const std::filesystem::path& file);

// Reads an image file (PNG, or any format the decoder knows); null on failure.
std::shared_ptr<Texture> LoadImage(ImageDecoder decoder, const std::filesystem::path& file);
