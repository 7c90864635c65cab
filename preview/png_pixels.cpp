// PNG files read through libpng's simplified reader.
#include "preview/png_pixels.h"

#include <png.h>

// Works in libpng's two steps: the header gives the size, then the pixels are decoded. When
// decoding fails, `pixels` already has its new size.
bool ReadPng(const std::string& path, Pixels* pixels, std::string* err) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    *err = image.message;
    return false;
  }
  // Makes every kind of PNG come out as four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  pixels->width = static_cast<int>(image.width);
  pixels->height = static_cast<int>(image.height);
  pixels->rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels->rgba.data(), 0, nullptr) == 0) {
    *err = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}
