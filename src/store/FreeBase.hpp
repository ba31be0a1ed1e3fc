// TFreeBase: a small hierarchical key/value store kept in one binary file.
//
// The whole tree lives in memory while the store is active; it is read from
// the file on activation and written back as a whole by Flush and on
// deactivation. Keys are backslash-separated paths ("Main\LRU\Count"); leaves
// hold a signed 32-bit integer, a byte string, a binary block or an 80-bit
// float. Failures are reported as numeric codes (LastError, OnError), never as
// exceptions.
//
// File layout (all integers little-endian):
//   0   4  magic "RRFB"
//   4   2  data offset (64 for version 1, 80 for version 2)
//   6   2  format version, 1 or 2
//   8   2  reserved
//   10  8  created, IEEE double, days since 1899-12-30 0h local time
//   18  8  last save, same form
//   26 32  title (the root's name), NUL-terminated, at most 31 characters
//   58  4  root flags
//   62  2  reserved, 0
//   64 16  version 2 only: header, data and index checksums, index offset
//   data section: the root's entry list, then one extra 0 byte
//   version 2 only: index = count, then count records (4-byte offset, 1-byte kind)
// An entry list is a run of records (kind byte 1..5, int32 name length, name,
// int32 flags, payload) ended by a 0 byte. Payloads: node = its own entry list;
// integer = 4 bytes; string and binary = int32 length + bytes; float = 10 bytes
// in the x87 80-bit extended format.
//
// Saving never rewrites the file in place: the new content goes to a temporary
// file in the same directory, is synced to the disk and renamed over the old
// file, so a failed save (full disk, lost directory) leaves the old file as
// it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Extended.hpp"

namespace mv {

// Entry kinds; the value is also the record type byte of the file.
enum class TFBKind : std::uint8_t { Root = 0, Node = 1, Integer = 2, String = 3, Binary = 4, Float = 5 };

enum class TFBOpenFlag : std::uint8_t { ReadWrite = 0, CreateNotExists = 1, ReadOnly = 2, OverwriteCrashed = 3 };

enum class TSaveAsVersion : std::uint8_t { current = 0, Version1 = 1, Version2 = 2 };

// LastError codes.
enum : std::int32_t {
    fbeOK = 0,
    fbeAlreadyActive = 1,   // activation requested while already active
    fbeNoFileName = 2,      // activation with an empty FileName
    fbeCannotCreate = 3,    // missing file and OpenFlag forbids creating it, or creating it failed
    fbeSaveFailed = 4,      // saving failed (also Flush on a ReadOnly store)
    fbeLoadFailed = 5,      // malformed or truncated file
    fbeNotActive = 6,       // Flush while inactive
    fbeHeaderChecksum = 7,  // version 2 header checksum mismatch
    fbeDataChecksum = 8,    // version 2 data checksum mismatch
};

class TFBNode;
class TFreeBase;

// Base of every entry: kind, name, flags (read from the file and written back
// unchanged; 0 for entries the system creates) and the owning list.
class TFBEntry {
public:
    virtual ~TFBEntry() = default;
    TFBEntry(const TFBEntry&) = delete;
    TFBEntry& operator=(const TFBEntry&) = delete;

    TFBKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::int32_t Flags() const { return flags_; }
    void SetFlags(std::int32_t flags) { flags_ = flags; }
    // The node (or root) whose list holds this entry; none for the root.
    TFBNode* Parent() const { return parent_; }
    // Unlinks the entry from its parent's list (the other siblings keep their
    // order) and frees it with everything it owns. The entry must not be used
    // afterwards. Does nothing for the root, which only its store frees.
    void Destroy();

protected:
    TFBEntry(TFBKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

private:
    friend class TFBNode;
    TFBKind kind_;
    std::string name_;
    TFBNode* parent_ = nullptr;
    std::int32_t flags_ = 0;
};

// A node: an ordered list of child entries (insertion order, file order).
class TFBNode : public TFBEntry {
public:
    explicit TFBNode(std::string name = {}) : TFBNode(TFBKind::Node, std::move(name)) {}
    ~TFBNode() override;  // frees the whole subtree without deep recursion

    const std::vector<std::unique_ptr<TFBEntry>>& Children() const { return children_; }
    std::size_t Count() const { return children_.size(); }
    // Appends a new entry of the given kind (Node .. Float) at the end of the
    // list and returns it; none for TFBKind::Root.
    TFBEntry* Add(TFBKind kind, std::string name);
    // First child with this name (ASCII letters compared without case) and kind.
    TFBEntry* Find(std::string_view name, TFBKind kind) const;

protected:
    TFBNode(TFBKind kind, std::string name) : TFBEntry(kind, std::move(name)) {}

private:
    friend class TFBEntry;
    void Remove(TFBEntry* child);
    std::vector<std::unique_ptr<TFBEntry>> children_;
};

// The one root of a store; its name is the store's title. Never a record.
class TFBRoot : public TFBNode {
public:
    explicit TFBRoot(std::string title = {}) : TFBNode(TFBKind::Root, std::move(title)) {}
};

class TFBInteger : public TFBEntry {
public:
    explicit TFBInteger(std::string name = {}) : TFBEntry(TFBKind::Integer, std::move(name)) {}
    std::int32_t Value = 0;
};

class TFBString : public TFBEntry {
public:
    explicit TFBString(std::string name = {}) : TFBEntry(TFBKind::String, std::move(name)) {}
    std::string Value;  // bytes, no terminator
};

// A binary block, carried through load and save only (length = Data.size()).
class TFBBinary : public TFBEntry {
public:
    explicit TFBBinary(std::string name = {}) : TFBEntry(TFBKind::Binary, std::move(name)) {}
    std::vector<std::uint8_t> Data;
};

class TFBFloat : public TFBEntry {
public:
    explicit TFBFloat(std::string name = {}) : TFBEntry(TFBKind::Float, std::move(name)) {}
    Extended Value = 0;
};

// Handler called after a change of Active or a Flush that ended with a
// non-zero code; it receives the store and its LastError by reference.
using TFBErrorEvent = std::function<void(TFreeBase& sender, std::int32_t& errorCode)>;

class TFreeBase {
public:
    static constexpr std::size_t HeaderSize = 64;
    static constexpr std::size_t ChecksumBlockSize = 16;
    static constexpr std::size_t MaxTitleLength = 31;
    static constexpr const char* NewTitle = "unbenannt";

    TFreeBase();
    // Does not save: owners deactivate their stores first.
    ~TFreeBase();
    TFreeBase(const TFreeBase&) = delete;
    TFreeBase& operator=(const TFreeBase&) = delete;

    // --- properties ---
    bool Active() const { return root_ != nullptr; }
    // true: activation (load or create); false: deactivation (save unless
    // ReadOnly, then drop the tree). LastError and OnError report the outcome.
    void SetActive(bool value);
    const std::filesystem::path& FileName() const { return fileName_; }
    void SetFileName(const std::filesystem::path& name);  // ignored while active
    TFBOpenFlag OpenFlag() const { return openFlag_; }
    void SetOpenFlag(TFBOpenFlag flag);  // ignored while active
    TSaveAsVersion SaveAsVersion() const { return saveAsVersion_; }
    void SetSaveAsVersion(TSaveAsVersion version) { saveAsVersion_ = version; }
    // File size in bytes after the last successful load or flush; 0 while
    // inactive, after creating a new tree and after a failed load.
    std::int32_t CurrentFileSize() const { return currentFileSize_; }
    std::int32_t LastError() const { return lastError_; }
    TFBErrorEvent OnError;

    // --- header fields of the tree in memory (0 while inactive) ---
    std::uint16_t Version() const;
    double CreatedDate() const;  // days since 1899-12-30 0h local time
    double SavedDate() const;

    // --- operations ---
    bool Open();   // SetActive(true); returns Active()
    void Close();  // SetActive(false)
    // Active: saves the file (LastError 0 or 4) and sets CurrentFileSize to
    // the file's size. Inactive: LastError 6. Returns LastError == 0.
    bool Flush();

    std::string GetTitle() const;           // the root's name while active, else ""
    void SetTitle(std::string_view title);  // while active; cut to 31 characters on save

    TFBRoot* Root() { return root_.get(); }
    const TFBRoot* Root() const { return root_.get(); }
    // Kind Root: the root. Otherwise the entry at the path, never created.
    TFBEntry* GetEntry(std::string_view path, TFBKind kind);
    const TFBEntry* GetEntry(std::string_view path, TFBKind kind) const;
    // Path resolution: leading and repeated backslashes are ignored, a path
    // that is empty, only backslashes or ends in a backslash is invalid. Inner
    // names must be nodes; the last name is searched with the requested kind.
    // Names compare without ASCII case. With create, missing nodes and the
    // leaf are appended. None when inactive, invalid or not found.
    TFBEntry* FindEntry(std::string_view path, TFBKind kind, bool create);

    bool WriteInteger(std::string_view path, std::int32_t value);
    std::int32_t ReadInteger(std::string_view path, std::int32_t defaultValue) const;
    bool WriteString(std::string_view path, std::string_view value);
    std::string ReadString(std::string_view path, std::string_view defaultValue) const;
    bool WriteFloat(std::string_view path, Extended value);
    Extended ReadFloat(std::string_view path, Extended defaultValue) const;

private:
    void Activate();
    void Deactivate();
    void NewTree();
    std::int32_t Load();  // 0 or an error code; on failure no tree
    bool Save();
    void CallOnError();

    std::filesystem::path fileName_;
    TFBOpenFlag openFlag_ = TFBOpenFlag::ReadWrite;
    TSaveAsVersion saveAsVersion_ = TSaveAsVersion::current;
    std::int32_t currentFileSize_ = 0;
    std::int32_t lastError_ = 0;
    std::array<std::uint8_t, HeaderSize> header_{};
    std::unique_ptr<TFBRoot> root_;
};

// The store's checksum: the CRC-32 register of the reflected polynomial
// 0xEDB88320 (IEEE 802.3, zlib table), started at `reg` (0xFFFFFFFF for a new
// sum) and returned without the final inversion, i.e. the bitwise complement
// of the standard CRC-32 of the same bytes.
std::uint32_t FBChecksum(const std::uint8_t* data, std::size_t size, std::uint32_t reg = 0xFFFFFFFFu);

// The x87 80-bit extended format, 10 bytes little-endian (64-bit significand
// with explicit integer bit, 15-bit biased exponent, sign). Exact for every
// finite value, infinities and NaN (payload not kept when the platform's long
// double is not the x87 format).
void ExtendedToX87(Extended value, std::uint8_t out[10]);
Extended X87ToExtended(const std::uint8_t in[10]);

}  // namespace mv
