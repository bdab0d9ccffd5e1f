// Runs the fuzz target once over each file it is given, and over each file of
// each directory, as libFuzzer replays a corpus, but under any compiler: the
// test suite replays the seed corpus with it. Exits with 1, having replayed
// nothing, when a path cannot be read or names no input at all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size);

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): the arguments
    for (const std::string& argument : std::vector<std::string>(argv + 1, argv + argc)) {
        if (fs::is_directory(argument)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(argument)) {
                inputs.push_back(entry.path());
            }
        } else {
            inputs.emplace_back(argument);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    std::vector<std::vector<uint8_t>> contents;
    for (const fs::path& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        if (!file) {
            std::cerr << "cannot read " << input << '\n';
            return 1;
        }
        contents.emplace_back(std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>());
    }
    if (contents.empty()) {
        std::cerr << "no input to replay\n";
        return 1;
    }
    for (const std::vector<uint8_t>& bytes : contents) {
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::cout << "replayed " << contents.size() << " inputs\n";
    return 0;
}
