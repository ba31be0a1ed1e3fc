// Helpers of the JPL file tests: fixture paths, whole-file reads and writes,
// temporary directories and the causes of a creation error.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/Errors.hpp"
#include "sources/DEFileSource.hpp"

namespace mv::test {

inline std::string JPLDataPath(const std::string& name)
{
    return std::string(MV_TEST_DIR) + "/data/" + name;
}

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory below the system's temporary directory, removed at the end.
class TJPLTempDir {
public:
    explicit TJPLTempDir(const std::string& tag)
    {
        static int counter = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("mv_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
                    .string() +
                "/";
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TJPLTempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TJPLTempDir(const TJPLTempDir&) = delete;
    TJPLTempDir& operator=(const TJPLTempDir&) = delete;
    const std::string& Path() const { return path_; }
    // Copies a fixture into the directory under another name.
    void Put(const std::string& fixture, const std::string& name) const
    {
        WriteBytes(path_ + name, ReadBytes(JPLDataPath(fixture)));
    }

private:
    std::string path_;
};

// The message of the error f raises with its nested causes, one per line;
// "(no error)" when it raises none.
template <typename F>
std::string MessageWithCauses(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return ErrorWithCauses(e);
    }
    return "(no error)";
}

// Big-endian integers and reals in a DE file image (the byte order of the
// original files).
inline void PutInt(std::vector<unsigned char>& b, std::size_t at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(u >> (24 - 8 * i));
}

inline void PutReal(std::vector<unsigned char>& b, std::size_t at, double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(u >> (56 - 8 * i));
}

inline double GetReal(const std::vector<unsigned char>& b, std::size_t at)
{
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u = (u << 8) | b[at + static_cast<std::size_t>(i)];
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

}  // namespace mv::test
