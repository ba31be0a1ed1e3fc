// Catalogue files for the dialog tests: the shipped databases built from
// data/ into a program directory of the test's own, and small-body data files
// of a simple circular orbit.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "SmallBodyTestFiles.hpp"
#include "databases/CatalogBuilders.hpp"
#include "sources/SBECS.hpp"
#include "sources/SBECWriter.hpp"

namespace mv::test {

// A program directory with user.db, mv.db and "Data Files" (removed at exit).
class TCatalogDir {
public:
    explicit TCatalogDir(const std::string& tag)
    {
        static int serial = 0;
        base_ = std::filesystem::temp_directory_path() /
                ("mv_ui_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::remove_all(base_);
        std::filesystem::create_directories(base_ / "Data Files");
        // Built once per test program, copied per directory.
        static const std::filesystem::path built = [] {
            const std::filesystem::path data = std::filesystem::path(MV_SOURCE_DIR) / "data";
            const auto dir = std::filesystem::temp_directory_path() / ("mv_ui_built_" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir);
            BuildUserDatabase((data / "places").string(), (dir / "user.db").string());
            BuildMvDatabase((data / "bsc5").string(), (dir / "mv.db").string());
            return dir;
        }();
        for (const char* name : {"user.db", "mv.db"})
            std::filesystem::copy_file(built / name, base_ / name, std::filesystem::copy_options::overwrite_existing);
    }
    ~TCatalogDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    TCatalogDir(const TCatalogDir&) = delete;
    TCatalogDir& operator=(const TCatalogDir&) = delete;

    const std::filesystem::path& Base() const { return base_; }
    std::string UserDb() const { return (base_ / "user.db").string(); }
    std::string MvDb() const { return (base_ / "mv.db").string(); }
    std::string DataDir() const { return (base_ / "Data Files").string() + "/"; }

private:
    std::filesystem::path base_;
};

struct TBodySpec {
    TBodySpec(std::string name, std::int32_t type = 0, std::int32_t id = 1, double created = 45000.25,
              std::vector<std::string> lines = {}, double radius = 2.5)
        : Name(std::move(name)), Type(type), ID(id), Created(created), Lines(std::move(lines)), Radius(radius)
    {}
    std::string Name;
    std::int32_t Type = 0;  // 0 minor planet, 1 comet
    std::int32_t ID = 1;
    double Created = 45000.25;  // days since 1899-12-30
    std::vector<std::string> Lines;
    double Radius = 2.5;  // AU, circular orbit in the ecliptic
};

// A data file over JD 2451400.5 .. 2451700.5, daily nodes.
inline void WriteBodyFile(const std::filesystem::path& file, const TBodySpec& s)
{
    TSBECWriterOptions o = test::SmallBodyFileOptions(s.Name, s.Type, s.ID, s.Created, s.Lines, "test orbit");
    o.FirstJD = 2451400.5;
    o.StepSeconds = 86400;
    o.NodesPerRecord = 101;
    o.RecordCount = 3;
    const double r = s.Radius;
    const double n = 0.01720209895 / std::pow(r, 1.5);
    WriteSBECFile(
        file.string(), BuildSBECFile(o, [r, n](double jd, TVector& p, TVector& v) {
            const double a = n * (jd - 2451545.0);
            p = {static_cast<Extended>(r * std::cos(a)), static_cast<Extended>(r * std::sin(a)), 0.0L};
            v = {static_cast<Extended>(-r * n * std::sin(a)), static_cast<Extended>(r * n * std::cos(a)), 0.0L};
        }));
}

// Runs f on the next modal dialog of type T once it is shown (the dialog's
// own event loop is then running).
template <class T>
void OnModal(std::function<void(T&)> f)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto* started = new QElapsedTimer;
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, f] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dlg == nullptr && started->elapsed() < 20000) return;
        timer->stop();
        timer->deleteLater();
        delete started;
        if (dlg != nullptr) f(*dlg);
    });
    timer->start();
}

}  // namespace mv::test
