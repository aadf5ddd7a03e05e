#pragma once
// Image files into RGBA textures (render.h). Decoding is the platform's: its backend
// installs a decoder at start-up (the desktop's reads through SDL2_image,
// sdl/ImageFiles.h). Without one every load fails, logged once.
#include <filesystem>
#include <memory>

class Texture;

using ImageDecoder = std::shared_ptr<Texture> (*)(const std::filesystem::path& file);
void SetImageDecoder(ImageDecoder decoder);

// Reads an image file (PNG, or any format the backend knows); null on failure.
std::shared_ptr<Texture> LoadImage(const std::filesystem::path& file);
