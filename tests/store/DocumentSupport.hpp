// Fixtures shared by the document tests: an engine with its time control and
// document host in a fresh directory tree, a recording user interface, a
// fake docking layout and fake panes that log their calls.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ephemeris.hpp"
#include "frames/Frames.hpp"
#include "sources/SBECWriter.hpp"
#include "store/Document.hpp"
#include "time/DeltaT.hpp"
#include "timecontrol/TimeControl.hpp"

namespace mv::test {

namespace fs = std::filesystem;

// A user interface that records every message and question instead of showing them, so a test can
// check exactly what the host reported. AskYesNo always answers with Answer, which starts false.
struct TRecordingUI : TDocumentUI {
    std::vector<std::string> Messages, Questions;
    // Small-body slots whose file was not found, as pairs of body number and the file name the
    // document held.
    std::vector<std::pair<std::int32_t, std::string>> Missing;
    bool Answer = false;
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        Questions.push_back(text);
        return Answer;
    }
    void SmallBodyFileMissing(std::int32_t body, const std::string& file) override { Missing.emplace_back(body, file); }
};

struct TFakeLayout : TDockingLayout {
    std::vector<std::string>* Log = nullptr;
    std::string Text = "layout-text";  // what SaveToFile writes
    std::string Loaded;                // what the last LoadFromFile read
    // Returned by LoadFromFile, so a test can make the layout fail to load while its text is still
    // captured in Loaded.
    bool LoadResult = true;
    void Reset() override { Log->push_back("layout.Reset"); }
    bool SaveToFile(const fs::path& file) override
    {
        std::ofstream(file, std::ios::binary) << Text;
        return true;
    }
    bool LoadFromFile(const fs::path& file) override
    {
        std::ifstream in(file, std::ios::binary);
        // Reads the file to its end in binary mode; a file that cannot be opened leaves Loaded
        // empty.
        Loaded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        Log->push_back("layout.Load " + file.filename().string());
        return LoadResult;
    }
    void ShowResultPane() override { Log->push_back("layout.ShowResultPane"); }
};

struct TFakeSection : TDocumentSection {
    std::vector<std::string>* Log = nullptr;
    std::string Name;
    void Reset() override { Log->push_back(Name + ".Reset"); }
    void SaveToDocument(TFreeBase& store, const std::string& base) override
    {
        Log->push_back("save " + base);
        DeleteDocumentNode(store, base);
        store.WriteString(base + "\\Owner", Name);
    }
    void LoadFromDocument(TFreeBase&, const std::string& base) override { Log->push_back("load " + base); }
};

// A fresh program directory, an engine, its time control and a document host.
class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory name joins the process id, the suite and the test name, so separate tests
        // and parallel runs get separate trees.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("mv_doc_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // Removes leftovers of an earlier interrupted run, then creates the four subdirectories
        // that MakeHost passes in TDirs.
        fs::remove_all(dir);
        for (const char* sub : {"Documents", "Temporary", "DeltaT", "Data Files"}) fs::create_directories(dir / sub);
        // Delta T and frame state are global, so they are reset to keep one test's loaded table or
        // frame settings from leaking into the next.
        ResetDeltaT();
        ResetFrameState();
        // The time control takes the engine's observer and the host takes both, so they must be
        // built in this order.
        eph = MakeEngine();
        control = std::make_unique<TTimeControl>(eph->Observer());
        host = MakeHost(*eph, *control);
    }
    void TearDown() override
    {
        // Released in reverse order of construction, host first, because it holds references to
        // the time control and the engine.
        host.reset();
        control.reset();
        eph.reset();
        ResetDeltaT();
        fs::remove_all(dir);
    }

    std::unique_ptr<TEphemeris> MakeEngine()
    {
        // Engine for the number 404, with its data files looked up in Data Files; 404 is also the
        // number the JPL test expects after a fallback.
        return std::make_unique<TEphemeris>(404, (dir / "Data Files").string());
    }
    std::unique_ptr<TDocumentHost> MakeHost(TEphemeris& e, TTimeControl& c)
    {
        // Every host made here, including a second one in a test, reports through the fixture's
        // single ui, so all messages land in the same recorder.
        auto h = std::make_unique<TDocumentHost>(
            e, c, TDocumentHost::TDirs{dir, dir / "DeltaT", dir / "Data Files", dir / "Temporary"});
        h->SetUI(&ui);
        return h;
    }

    // A small-body file "name" in Data Files: a body on a circular orbit of
    // 2 AU, 200 daily nodes from JD 2451500.5.
    std::string WriteSmallBody(const std::string& file, const std::string& objectName, std::int32_t type = 0)
    {
        TSBECWriterOptions o;
        o.Header.ObjectName = objectName;
        o.Header.ObjectType = type;
        o.Header.ObjectID = 4242;
        o.Header.ObjectIDText = "4242";
        o.Header.PositionScale = 1e8;
        o.Header.VelocityScale = 1e10;
        o.FirstJD = 2451500.5;
        o.NodesPerRecord = 200;
        // The longitude grows linearly with the Julian date from zero at JD 2451545.0, and the
        // velocity is the time derivative of the position. At JD 2451545.0 the position is (2, 0,
        // 0) and the velocity (0, 0.01216, 0).
        const auto bytes = BuildSBECFile(o, [](double jd, TVector& pos, TVector& vel) {
            const double n = 0.00608, a = 2.0, l = n * (jd - 2451545.0);
            pos = {a * std::cos(l), a * std::sin(l), 0.0L};
            vel = {-a * n * std::sin(l), a * n * std::cos(l), 0.0L};
        });
        WriteSBECFile((dir / "Data Files" / file).string(), bytes);
        // Returns the bare file name, not the path, which is how the small-body slots are loaded
        // and compared.
        return file;
    }

    fs::path dir;
    TRecordingUI ui;
    std::unique_ptr<TEphemeris> eph;
    std::unique_ptr<TTimeControl> control;
    std::unique_ptr<TDocumentHost> host;
};

// Whole file as bytes; an empty string if the file cannot be opened.
inline std::string ReadFileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace mv::test
