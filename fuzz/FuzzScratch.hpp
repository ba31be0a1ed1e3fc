// What the file-reading fuzz targets share: the input written to a scratch
// file of this process (the readers open files by name), a fraction taken
// from the input's last bytes for times inside a file's span, and calls
// whose EMiravelError is the expected outcome of damaged input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/Errors.hpp"

namespace mv::fuzz {

// "<dir>/mv_<stem>_fuzz_<pid><ext>", in /dev/shm when there is one (some
// readers and writers sync their files), else /tmp.
inline const std::string& ScratchFile(const char* stem, const char* ext)
{
    static const std::string path =
        (std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm") : std::string("/tmp")) + "/mv_" + stem +
        "_fuzz_" + std::to_string(::getpid()) + ext;
    return path;
}

// Writes the input to the file; false when it cannot be written.
inline bool WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);
    return true;
}

// A fraction in [0, 1) from the input's last 8 bytes (0.5 for shorter input).
inline double TailFraction(const std::uint8_t* data, std::size_t size)
{
    if (size < 8) return 0.5;
    std::uint64_t u;
    std::memcpy(&u, data + size - 8, 8);
    return static_cast<double>(u % 1000003u) / 1000003.0;
}

template <class F>
void Try(F&& f)
{
    try {
        f();
    } catch (const EMiravelError&) {
    }
}

}  // namespace mv::fuzz
