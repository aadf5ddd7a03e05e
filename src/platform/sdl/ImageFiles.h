#pragma once
// The desktop's image decoder for LoadImage (platform/image.h): SDL2_image.
#include <filesystem>
#include <memory>

class Texture;

// Reads a PNG (any format SDL2_image knows) into an RGBA texture; null on failure.
std::shared_ptr<Texture> DecodeImageFile(const std::filesystem::path& file);
