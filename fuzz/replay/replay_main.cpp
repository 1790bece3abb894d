// Replays a fuzz target without libFuzzer: feeds its entry function every
// file of the folders named on the command line, each once, in name order.
// The first folder (the target's starting corpus) must exist and hold at least
// one file; a later folder (inputs that once failed) may be absent. A failing
// input stops the program through the target's own check or a sanitizer; the
// file being replayed is named on standard error first.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

void say(const std::string& text) { std::fputs((text + "\n").c_str(), stderr); }

// The regular files of a folder in name order; none when it does not exist.
std::vector<fs::path> files_of(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Runs one file. The bytes sit in a block of exactly their size, so a read
// past the end is caught.
bool replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[std::max<std::size_t>(bytes.size(), 1)]);
  std::copy(bytes.begin(), bytes.end(), block.get());
  say("replaying " + file.string());
  LLVMFuzzerTestOneInput(block.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    say("usage: replay CORPUS_FOLDER [MORE_FOLDERS...]");
    return 2;
  }
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::vector<fs::path> files = files_of(argv[i]);
    if (i == 1 && files.empty()) {
      say(std::string("no inputs in ") + argv[i]);
      return 1;
    }
    for (const fs::path& f : files) {
      if (!replay(f)) {
        say("cannot read " + f.string());
        return 1;
      }
      ++count;
    }
  }
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
  say("replayed " + std::string(digits, end) + " inputs");
  return 0;
}
