#include "desktop/model/figure_fonts.h"

#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "data/embedded.h"

namespace tamsel {

namespace {

constexpr char kGenericFamilies[] = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern">
    <edit name="family" mode="append_last" binding="weak"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";

// A fresh copy of a face in an anonymous memory file that the database owns;
// fontconfig and the renderer open it by its /proc/self/fd path. The file
// stays open for the life of the process. Empty when it cannot be made.
std::string memory_font_file(std::string_view name, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int fd = memfd_create(std::string(name).c_str(), MFD_CLOEXEC);
  if (fd < 0) return {};
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      close(fd);
      return {};
    }
    written += static_cast<std::size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

FigureSvgOptions figure_font_db() {
  FcConfig* config = FcConfigCreate();
  for (const char* file : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "fonts/DejaVuSansMono.ttf"}) {
    const std::string path = memory_font_file(file, ov::data::file(file));
    if (!path.empty()) FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
  }
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kGenericFamilies), FcTrue);
  // Never rescan: the configuration has no files or directories to follow.
  FcConfigSetRescanInterval(config, 0);
  FcConfigBuildFonts(config);
  return FigureSvgOptions{"DejaVu Sans", config};
}

const FigureSvgOptions& figure_svg_options() {
  static const FigureSvgOptions* options = [] {
    auto* built = new FigureSvgOptions(figure_font_db());
    FcConfigSetCurrent(built->font_db);
    return built;
  }();
  return *options;
}

}  // namespace tamsel
