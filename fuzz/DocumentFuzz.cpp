// libFuzzer target: the reader of the older stream documents (2.0, 2.5,
// 2.6). The first input byte chooses the signature, the rest is the stream
// after it. Any crash, read outside a buffer (AddressSanitizer), undefined
// behaviour, leak, huge allocation (-malloc_limit_mb) or endless loop
// (-timeout) is a finding. The engine, time control and document host live
// for the whole run; the calculation at the end of a conversion is left out
// (it is the engine's, fuzzed through its own inputs).
// Built with -DMV_FUZZ_SEEDS it is instead a program that writes seed inputs
// into the directory given as its argument.
// Built and run by tools/fuzz/run_document_fuzz.sh.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/ValueStream.hpp"
#include "engine/Ephemeris.hpp"
#include "store/Document.hpp"
#include "store/LegacyDocument.hpp"
#include "timecontrol/TimeControl.hpp"

using namespace mv;

namespace {

const char* Signature(std::uint8_t choice)
{
    switch (choice % 3) {
        case 0:
            return LegacySignature26;
        case 1:
            return LegacySignature25;
        default:
            return LegacySignature20;
    }
}

}  // namespace

#ifndef MV_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mv_document_fuzz_missing";
    static auto eph = std::make_unique<TEphemeris>(404, dir.string());
    static auto control = std::make_unique<TTimeControl>(eph->Observer());
    static auto host = [] {
        auto h = std::make_unique<TDocumentHost>(*eph, *control, TDocumentHost::TDirs{dir, dir, dir, dir});
        h->Recalculate = [] { return true; };
        h->ReadLegacyXYPlot = [](TValueReader& r, std::int32_t) { r.ReadInteger(); };
        return h;
    }();
    if (size == 0) return 0;
    TValueWriter w;
    w.WriteString(Signature(data[0]));
    std::vector<std::uint8_t> stream = w.Data();
    stream.insert(stream.end(), data + 1, data + size);
    ReadLegacyDocument(*host, stream);
    return 0;
}

#else

// Seeds: a complete stream of each version (the layout of the tests' writer).
int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    for (int version : {26, 25, 20}) {
        TValueWriter w;
        w.WriteInteger(3600);
        w.WriteString("202-003###203-010###199600000600");
        w.WriteInteger(0);
        w.WriteBoolean(true);
        w.WriteBoolean(false);
        w.WriteString(" *");
        w.WriteString("");
        w.WriteFloat(2451545.0L);
        w.WriteInteger(3);
        w.WriteInteger(1);
        w.WriteFloat(0.5L);
        const int bodies = version == 20 ? 15 : 20;
        for (int i = 0; i < bodies * 12; ++i) w.WriteBoolean(i % 3 == 0);
        if (version == 26)
            for (int s = 0; s < 3; ++s) {
                w.WriteString("Body");
                w.WriteInteger(7);
                w.WriteString("7");
                for (int k = 0; k < 5; ++k) w.WriteInteger(k % 2);
                w.WriteBoolean(false);
                w.WriteFloat(2451500.5L);
                w.WriteFloat(2451699.5L);
                w.WriteString("C:\\Data\\Body.mvd");
                w.WriteFloat(2451550.5L);
            }
        for (int s = 0; s < (version == 20 ? 1 : 3); ++s) {
            w.WriteString("Star");
            w.WriteString("Ori");
            w.WriteInteger(1790);
            for (Extended v : {0.5L, 1.4L, -0.1L, 0.001L, -0.002L, 2451545.0L}) w.WriteFloat(v);
            for (int k = 0; k < 3; ++k) w.WriteBoolean(true);
        }
        for (int i = 0; i < (version == 26 ? 15 : 13); ++i) w.WriteBoolean(i % 2 == 0);
        w.WriteBoolean(true);
        w.WriteBoolean(false);
        w.WriteInteger(2);
        w.WriteInteger(1);
        w.WriteBoolean(true);
        for (int v : {6, 2, 1, 1, 1, 3, 0, 1, 0, 1, 9}) w.WriteInteger(v);
        w.WriteString("Wien");
        for (Extended v : {0.84L, -0.28L, 171.0L, -3.0L, 995.0L}) w.WriteFloat(v);
        w.WriteInteger(3600);
        w.WriteString("202-003###203-010###199600000600");
        if (version == 26) {
            w.WriteInteger(1);
            w.WriteFloat(2361221.5L);
        }
        w.WriteBoolean(true);
        w.WriteBoolean(true);
        w.WriteString("JPL HORIZONS");
        w.WriteBoolean(false);
        for (int i = 0; i < bodies + 12; ++i) w.WriteBoolean(true);
        w.WriteInteger(77);
        for (int i = 0; i < 5; ++i) w.WriteString("skip");
        w.WriteInteger(2);
        w.WriteInteger(5);
        w.WriteBoolean(true);
        for (int i = 0; i < 5; ++i) w.WriteInteger(i);
        w.WriteString("memo text");
        std::vector<std::uint8_t> seed = {static_cast<std::uint8_t>(version == 26 ? 0 : version == 25 ? 1 : 2)};
        seed.insert(seed.end(), w.Data().begin(), w.Data().end());
        std::ofstream out(std::filesystem::path(argv[1]) / ("seed" + std::to_string(version)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    }
    return 0;
}

#endif
