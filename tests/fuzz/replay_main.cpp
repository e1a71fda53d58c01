// A fuzz target's main where the compiler has no libFuzzer: every file named,
// and every file in a folder named (in the order of their names), goes
// through the target once. A rule the target checks traps, as it does under
// the fuzzer; each input is read into a buffer exactly its size, so that a
// read past it is caught in a sanitizer build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The files `arguments` name, folders opened; false when one is missing.
bool collectInputs(int count, char** arguments, std::vector<fs::path>& inputs) {
    for (int i = 1; i < count; ++i) {
        const fs::path named = arguments[i];
        std::error_code error;
        if (fs::is_directory(named, error)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(named, error)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(named, error)) {
            inputs.push_back(named);
        } else {
            std::cerr << arguments[0] << ": no input " << named << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    if (!collectInputs(argc, argv, inputs)) {
        return 1;
    }
    if (inputs.empty()) {
        std::cerr << argv[0] << ": no inputs given (files, or folders of them)\n";
        return 1;
    }
    for (const fs::path& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        if (!file) {
            std::cerr << argv[0] << ": cannot read " << input << "\n";
            return 1;
        }
        const std::vector<char> read{std::istreambuf_iterator<char>(file), {}};
        const std::vector<std::uint8_t> bytes(read.begin(), read.end());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::cout << argv[0] << ": " << inputs.size() << " inputs passed\n";
    return 0;
}
