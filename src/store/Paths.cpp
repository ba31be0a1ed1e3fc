// MVPaths: directories, access proof, Temporary clean-up, seeding (POSIX).
#include "store/Paths.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "store/AtomicFile.hpp"

namespace mv {

namespace fs = std::filesystem;

namespace {

constexpr TSeedRule DefaultSeedRules[] = {
    {"DeltaT", "*", TSeedTarget::DeltaT},           {"scripts", "*.tct", TSeedTarget::Documents},
    {"documents", "*.mvt", TSeedTarget::Documents}, {"documents", "*.mv", TSeedTarget::Documents},
    {".", "*.db", TSeedTarget::ProgramDir},         {".", "*.dat", TSeedTarget::ProgramDir},
    {"smallbodies", "*.mvd", TSeedTarget::DataFiles},
};

constexpr std::string_view DefaultRequiredDataFiles[] = {
    "mv.db", "user.db", "faint.dat", "deepsky.dat", "documents/standard.mvt", "README.md",
};

// Set by the build for src/store/Paths.cpp (see cmake/Install.cmake).
#ifndef MV_DATA_BIN_TO_DATA
#define MV_DATA_BIN_TO_DATA "../share/miravel-ephemeris"
#endif
#ifndef MV_DATA_BUILD_DIR
#define MV_DATA_BUILD_DIR ""
#endif
#ifndef MV_DATA_BUILT_DIR
#define MV_DATA_BUILT_DIR ""
#endif
#ifndef MV_DATA_SOURCE_DIR
#define MV_DATA_SOURCE_DIR ""
#endif

// True when path lies inside dir (both absolute and normal).
bool IsInside(const fs::path& path, const fs::path& dir)
{
    if (dir.empty()) return false;
    auto p = path.begin();
    for (auto d = dir.begin(); d != dir.end(); ++d, ++p) {
        if (d->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *d) return false;
    }
    return true;
}

fs::path Canonical(const fs::path& p)
{
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

const fs::path& TargetDir(const TMVPaths& p, TSeedTarget t)
{
    switch (t) {
        case TSeedTarget::Documents:
            return p.Documents;
        case TSeedTarget::Temporary:
            return p.Temporary;
        case TSeedTarget::DeltaT:
            return p.DeltaT;
        case TSeedTarget::DataFiles:
            return p.DataFiles;
        case TSeedTarget::ProgramDir:
            break;
    }
    return p.ProgramDir;
}

char FoldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool FullWrite(int fd, const unsigned char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool FullRead(int fd, unsigned char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace

fs::path DefaultProgramDirectory(const char* xdgDataHome, const char* home)
{
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / ProgramDirName;
    if (home != nullptr && home[0] == '/') return fs::path(home) / ".local" / "share" / ProgramDirName;
    return {};
}

fs::path DefaultProgramDirectory()
{
    const char* home = std::getenv("HOME");
    std::string fromDb;
    if (home == nullptr || home[0] != '/') {
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            fromDb = pw->pw_dir;
            home = fromDb.c_str();
        }
    }
    return DefaultProgramDirectory(std::getenv("XDG_DATA_HOME"), home);
}

TMVPaths InitPaths(const fs::path& programDir)
{
    TMVPaths p;
    std::error_code ec;
    fs::path dir = programDir.empty() ? fs::path(".") : programDir;
    p.ProgramDir = fs::absolute(dir, ec).lexically_normal();
    if (ec) p.ProgramDir = dir.lexically_normal();
    if (!p.ProgramDir.has_filename() && p.ProgramDir.has_parent_path() && p.ProgramDir != p.ProgramDir.root_path())
        p.ProgramDir = p.ProgramDir.parent_path();  // drop a trailing separator
    p.Documents = p.ProgramDir / "Documents";
    p.Temporary = p.ProgramDir / "Temporary";
    p.DeltaT = p.ProgramDir / "DeltaT";
    p.DataFiles = p.ProgramDir / "Data Files";
    p.ConfigFile = p.ProgramDir / ConfigFileName;
    p.Writable = false;

    // The per-user program directory may not exist yet at the first start.
    if (!fs::exists(p.ProgramDir, ec)) {
        fs::create_directories(p.ProgramDir, ec);
        if (ec) return p;
    }
    for (const fs::path* sub : {&p.Documents, &p.Temporary, &p.DeltaT, &p.DataFiles}) {
        if (fs::exists(*sub, ec)) continue;
        if (!fs::create_directory(*sub, ec) || ec) return p;
    }
    for (const fs::path* d : {&p.ProgramDir, &p.Documents, &p.Temporary, &p.DeltaT, &p.DataFiles})
        if (!CanWriteIn(*d)) return p;
    p.Writable = true;
    return p;
}

bool CanWriteIn(const fs::path& dir)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    const fs::path file = dir / "tmp~.dat";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ELOOP) {
        // A stray link of that name: remove the link itself, never its target.
        if (::unlink(file.c_str()) != 0) return false;
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (fd < 0) return false;
    unsigned char record[32];
    std::memset(record, 0xAA, sizeof record);  // sixteen words 0xAAAA
    bool ok = FullWrite(fd, record, sizeof record);
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        ok = fd >= 0;
        if (ok) {
            unsigned char back[32];
            ok = FullRead(fd, back, sizeof back);
            ok = (::close(fd) == 0) && ok;
        }
    }
    if (!ok) {
        ::unlink(file.c_str());  // tidy up what the failed proof left
        return false;
    }
    return ::unlink(file.c_str()) == 0;
}

void ClearTemporary(const TMVPaths& paths)
{
    std::error_code ec;
    fs::directory_iterator it(paths.Temporary, ec);
    if (ec) return;
    for (const fs::directory_entry& e : it) {
        std::error_code ec2;
        if (!e.is_directory(ec2) || e.is_symlink(ec2)) fs::remove(e.path(), ec2);
    }
}

std::string PrivilegesMessage(const TMVPaths& paths)
{
    std::string dir = paths.ProgramDir.string();
    if (dir.empty() || dir.back() != fs::path::preferred_separator) dir += fs::path::preferred_separator;
    return "Miravel Ephemeris has insufficient privileges to access the installation directory (" + dir +
           ") or one of it's sub-directories. Permission to read, write, create, and remove "
           "files is required. The program can not continue.\r\n\r\n"
           "Log on as administrator or contact your system administrator.";
}

std::span<const TSeedRule> SeedRules()
{
    return DefaultSeedRules;
}

const TDataLayout& BuiltDataLayout()
{
    static const TDataLayout layout = [] {
        TDataLayout l;
        l.BinToData = MV_DATA_BIN_TO_DATA;
        l.BuildDir = MV_DATA_BUILD_DIR;
        for (const char* d : {MV_DATA_BUILT_DIR, MV_DATA_SOURCE_DIR})
            if (d[0] != '\0') l.BuildTreeData.emplace_back(d);
        return l;
    }();
    return layout;
}

fs::path ExecutablePath()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

std::vector<fs::path> ReadOnlyDataDirectories(const fs::path& executable, const TDataLayout& layout)
{
    const fs::path exe = executable.empty() ? fs::path() : Canonical(executable);
    const fs::path installed = exe.empty() ? fs::path() : (exe.parent_path() / layout.BinToData).lexically_normal();
    std::error_code ec;
    if (!installed.empty() && fs::is_directory(installed, ec)) return {installed};
    if (!exe.empty() && !layout.BuildDir.empty() && IsInside(exe, Canonical(layout.BuildDir)))
        return layout.BuildTreeData;
    if (!installed.empty()) return {installed};
    return layout.BuildTreeData;
}

std::vector<fs::path> ReadOnlyDataDirectories()
{
    return ReadOnlyDataDirectories(ExecutablePath(), BuiltDataLayout());
}

fs::path FindDataFile(std::span<const fs::path> dirs, const fs::path& relative)
{
    for (const fs::path& d : dirs) {
        std::error_code ec;
        const fs::path file = d / relative;
        if (fs::is_regular_file(file, ec)) return file;
    }
    return {};
}

std::span<const std::string_view> RequiredDataFiles()
{
    return DefaultRequiredDataFiles;
}

std::vector<fs::path> MissingDataFiles(std::span<const fs::path> dirs, const TMVPaths& paths)
{
    std::vector<fs::path> missing;
    for (std::string_view name : RequiredDataFiles()) {
        const fs::path relative(name);
        if (!FindDataFile(dirs, relative).empty()) continue;
        // A copy that seeding put into the user's directories serves as well.
        const fs::path source = relative.has_parent_path() ? relative.parent_path() : fs::path(".");
        const std::string file = relative.filename().string();
        bool seeded = false;
        for (const TSeedRule& rule : SeedRules()) {
            std::error_code ec;
            if (fs::path(rule.SourceDir) == source && MatchesFilePattern(file, rule.Pattern) &&
                fs::is_regular_file(TargetDir(paths, rule.Target) / file, ec)) {
                seeded = true;
                break;
            }
        }
        if (!seeded) missing.push_back(dirs.empty() ? relative : dirs.front() / relative);
    }
    return missing;
}

std::string MissingDataFilesMessage(std::span<const fs::path> files)
{
    std::string text = files.size() == 1 ? "A data file of Miravel Ephemeris is missing:\n"
                                         : "Data files of Miravel Ephemeris are missing:\n";
    for (const fs::path& f : files) text += "  " + f.string() + "\n";
    text += "The features that need them are unavailable. Reinstall the program to restore them.";
    return text;
}

bool MatchesFilePattern(std::string_view name, std::string_view pattern)
{
    // Iterative wildcard match with one backtracking point for the last '*'.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

TSeedResult SeedProgramDirectory(const fs::path& installedDataDir, const TMVPaths& paths)
{
    return SeedProgramDirectory(installedDataDir, paths, SeedRules());
}

TSeedResult SeedProgramDirectory(const fs::path& installedDataDir, const TMVPaths& paths,
                                 std::span<const TSeedRule> rules)
{
    TSeedResult result;
    for (const TSeedRule& rule : rules) {
        std::error_code ec;
        fs::directory_iterator it(installedDataDir / rule.SourceDir, ec);
        if (ec) continue;
        const fs::path& target = TargetDir(paths, rule.Target);
        for (const fs::directory_entry& e : it) {
            std::error_code ec2;
            if (!e.is_regular_file(ec2)) continue;
            const std::string name = e.path().filename().string();
            if (!MatchesFilePattern(name, rule.Pattern)) continue;
            bool failed = false;
            if (CopyFileIfAbsent(e.path(), target / name, failed))
                ++result.Copied;
            else if (failed)
                result.Failed.push_back(target / name);
            else
                ++result.Kept;
        }
    }
    return result;
}

}  // namespace mv
