// libFuzzer target: a record-store file as raw bytes through TFreeBase's
// loader. Any crash, read outside a buffer (AddressSanitizer), undefined
// behaviour or leak is a finding; so is a loaded store that does not survive
// a save and reload unchanged (the second save must give the same bytes as
// the first, save date and header checksum aside).
// Built and run by tools/fuzz/run_freebase_fuzz.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzScratch.hpp"
#include "store/FreeBase.hpp"

using namespace mv;

namespace {

const std::string& ScratchFile()
{
    return fuzz::ScratchFile("freebase", ".fb");
}

std::vector<std::uint8_t> ReadBack()
{
    std::ifstream f(ScratchFile(), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Walk(const TFBNode& node, int& budget)
{
    for (const auto& c : node.Children()) {
        if (--budget < 0) return;
        if (c->Kind() == TFBKind::Node) Walk(static_cast<const TFBNode&>(*c), budget);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::WriteScratch(ScratchFile(), data, size)) return 0;

    TFreeBase fb;
    fb.SetFileName(ScratchFile());
    if (!fb.Open()) {
        if (fb.LastError() < 5 || fb.LastError() > 8) std::abort();  // only load failures are possible
        return 0;
    }
    int budget = 64;  // a shallow look (the loader itself is iterative)
    Walk(*fb.Root(), budget);
    (void)fb.ReadInteger("Main\\LRU\\Count", 0);
    (void)fb.ReadString("\\a\\\\b", "");
    (void)fb.ReadFloat("x", 0);
    fb.Close();
    if (fb.LastError() != 0) std::abort();
    const std::vector<std::uint8_t> first = ReadBack();

    if (!fb.Open() || fb.LastError() != 0) std::abort();  // what was saved must load
    fb.Close();
    const std::vector<std::uint8_t> second = ReadBack();
    if (first.size() != second.size()) std::abort();
    for (std::size_t i = 0; i < first.size(); ++i) {
        const bool dateOrSum = (i >= 18 && i < 26) || (i >= 64 && i < 68 && first.size() > 80 && first[6] == 2);
        if (!dateOrSum && first[i] != second[i]) std::abort();
    }
    return 0;
}
