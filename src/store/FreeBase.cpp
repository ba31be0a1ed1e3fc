// TFreeBase: entries, path resolution, activation and the typed reads and
// writes. The file format (load, save, checksums) is in FreeBaseFile.cpp.
#include "store/FreeBase.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace mv {

namespace {

// Compares names ignoring case, but only ASCII a to z is folded to upper case; bytes above 127
// must match exactly. For example, "Main" equals "MAIN", and a length mismatch fails before any
// byte is compared.
bool SameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Root and any unknown kind give nullptr, so Add can never create a second root inside a tree and
// returns nullptr instead.
std::unique_ptr<TFBEntry> MakeEntry(TFBKind kind, std::string name)
{
    switch (kind) {
        case TFBKind::Node:
            return std::make_unique<TFBNode>(std::move(name));
        case TFBKind::Integer:
            return std::make_unique<TFBInteger>(std::move(name));
        case TFBKind::String:
            return std::make_unique<TFBString>(std::move(name));
        case TFBKind::Binary:
            return std::make_unique<TFBBinary>(std::move(name));
        case TFBKind::Float:
            return std::make_unique<TFBFloat>(std::move(name));
        case TFBKind::Root:
            break;
    }
    return nullptr;
}

// Root counts as a container too, since the root is handled as a TFBNode by Resolve and the
// destructor.
bool IsContainer(TFBKind kind)
{
    return kind == TFBKind::Node || kind == TFBKind::Root;
}

// Resolves path under root (see TFreeBase::FindEntry).
TFBEntry* Resolve(TFBRoot* root, std::string_view path, TFBKind kind, bool create)
{
    // Rejects a null root (inactive store), an empty path, a path of separators only and a
    // trailing separator. Every segment before the last is looked up as a Node, and only the last
    // segment uses kind. With create, missing nodes and the leaf are added; without it, the first
    // miss returns nullptr.
    if (root == nullptr || path.empty()) return nullptr;
    std::size_t start = path.find_first_not_of('\\');
    if (start == std::string_view::npos || path.back() == '\\') return nullptr;
    path.remove_prefix(start);
    TFBNode* parent = root;
    for (;;) {
        // Skips doubled separators, so "Main\\\\DeltaT" resolves like "Main\\DeltaT" and never
        // yields an empty segment name.
        path.remove_prefix(std::min(path.find_first_not_of('\\'), path.size()));
        const std::size_t sep = path.find('\\');
        if (sep == std::string_view::npos) {
            TFBEntry* e = parent->Find(path, kind);
            // Find matches kind as well as name, so an Integer "X" and a String "X" can be
            // siblings, and create adds a new leaf even when a same-named entry of another kind
            // exists.
            if (e == nullptr && create) e = parent->Add(kind, std::string(path));
            return e;
        }
        const std::string_view nodeName = path.substr(0, sep);
        TFBEntry* node = parent->Find(nodeName, TFBKind::Node);
        if (node == nullptr && create) node = parent->Add(TFBKind::Node, std::string(nodeName));
        if (node == nullptr) return nullptr;
        parent = static_cast<TFBNode*>(node);
        path.remove_prefix(sep + 1);
    }
}

}  // namespace

// ---------------------------------------------------------------- entries

void TFBEntry::Destroy()
{
    // The parent owns this entry, so Remove frees it and the caller must not use the entry
    // afterwards. An entry without a parent, such as the root, is left alone.
    if (parent_ != nullptr) parent_->Remove(this);
}

TFBNode::~TFBNode()
{
    // Flatten the subtree so that a deeply nested tree (e.g. from a forged
    // file) is freed without one stack frame per level.
    std::vector<std::unique_ptr<TFBEntry>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<TFBEntry> e = std::move(pending.back());
        pending.pop_back();
        // Each container hands its children to pending before it is freed at the end of the
        // iteration, so its own destructor finds children_ empty and does not recurse.
        if (IsContainer(e->Kind())) {
            auto* node = static_cast<TFBNode*>(e.get());
            for (auto& c : node->children_) pending.push_back(std::move(c));
            node->children_.clear();
        }
    }
}

// Appends without checking for duplicates. Find returns the first match, so a later entry with the
// same name and kind stays hidden.
TFBEntry* TFBNode::Add(TFBKind kind, std::string name)
{
    std::unique_ptr<TFBEntry> e = MakeEntry(kind, std::move(name));
    if (!e) return nullptr;
    e->parent_ = this;
    children_.push_back(std::move(e));
    return children_.back().get();
}

TFBEntry* TFBNode::Find(std::string_view name, TFBKind kind) const
{
    for (const auto& c : children_)
        if (c->Kind() == kind && SameNameNoCase(c->Name(), name)) return c.get();
    return nullptr;
}

// Erasing the owning pointer destroys the child. A pointer that is not among the children is
// ignored.
void TFBNode::Remove(TFBEntry* child)
{
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const std::unique_ptr<TFBEntry>& c) { return c.get() == child; });
    if (it != children_.end()) children_.erase(it);
}

// ---------------------------------------------------------------- store

TFreeBase::TFreeBase() = default;
TFreeBase::~TFreeBase() = default;

// While the store is active, changes to the file name and the open flag are silently ignored.
void TFreeBase::SetFileName(const std::filesystem::path& name)
{
    if (!Active()) fileName_ = name;
}

void TFreeBase::SetOpenFlag(TFBOpenFlag flag)
{
    if (!Active()) openFlag_ = flag;
}

std::uint16_t TFreeBase::Version() const
{
    // Reads header bytes 6 and 7 as a little-endian 16-bit value: bytes 0x02, 0x03 give 0x0302.
    return Active() ? static_cast<std::uint16_t>(header_[6] | (header_[7] << 8)) : 0;
}

double TFreeBase::CreatedDate() const
{
    double d = 0;
    // Copies 8 raw header bytes at offset 10 as a double; SavedDate does the same from offset 18.
    // Both give 0 when the store is inactive.
    if (Active()) std::memcpy(&d, header_.data() + 10, 8);
    return d;
}

double TFreeBase::SavedDate() const
{
    double d = 0;
    if (Active()) std::memcpy(&d, header_.data() + 18, 8);
    return d;
}

void TFreeBase::SetActive(bool value)
{
    if (value)
        Activate();
    else
        Deactivate();
    // OnError is raised for both directions. Open returns Active(), so opening an already active
    // store returns true while lastError_ holds fbeAlreadyActive.
    CallOnError();
}

bool TFreeBase::Open()
{
    SetActive(true);
    return Active();
}

void TFreeBase::Close()
{
    SetActive(false);
}

void TFreeBase::CallOnError()
{
    if (lastError_ != fbeOK && OnError) OnError(*this, lastError_);
}

void TFreeBase::Activate()
{
    if (Active()) {
        lastError_ = fbeAlreadyActive;
        return;
    }
    lastError_ = fbeOK;
    if (fileName_.empty()) {
        lastError_ = fbeNoFileName;
        return;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(fileName_, ec);
    if (!exists) {
        // Only CreateNotExists and OverwriteCrashed may create a missing file; with any other flag
        // a missing file fails with fbeCannotCreate.
        if (openFlag_ != TFBOpenFlag::CreateNotExists && openFlag_ != TFBOpenFlag::OverwriteCrashed) {
            lastError_ = fbeCannotCreate;
            return;
        }
        // The empty file is created at once, so that a path that can never be
        // written is reported now and not at the first save.
        const int fd = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            lastError_ = fbeCannotCreate;
            return;
        }
        ::close(fd);
        NewTree();
        return;
    }
    const std::int32_t code = Load();
    // A failed load leaves no tree, except under OverwriteCrashed, which starts an empty tree
    // while lastError_ still carries the load's code.
    if (code != fbeOK) {
        lastError_ = code;
        if (openFlag_ == TFBOpenFlag::OverwriteCrashed) NewTree();  // starts empty, overwrites on save
    }
}

void TFreeBase::Deactivate()
{
    if (!Active()) {
        lastError_ = fbeOK;
        return;
    }
    lastError_ = fbeOK;
    // The tree and header are dropped even when the save fails. Unsaved changes are then lost, and
    // only fbeSaveFailed reports it.
    if (openFlag_ != TFBOpenFlag::ReadOnly && !Save()) lastError_ = fbeSaveFailed;
    root_.reset();
    header_.fill(0);
    currentFileSize_ = 0;
}

bool TFreeBase::Flush()
{
    if (!Active()) {
        lastError_ = fbeNotActive;
    } else {
        // Saves without deactivating. The cached file size is clamped to INT32_MAX and becomes 0
        // when the size cannot be read.
        lastError_ = Save() ? fbeOK : fbeSaveFailed;
        std::error_code ec;
        const auto size = std::filesystem::file_size(fileName_, ec);
        currentFileSize_ = ec ? 0 : static_cast<std::int32_t>(std::min<std::uintmax_t>(size, INT32_MAX));
    }
    const bool ok = lastError_ == fbeOK;
    CallOnError();
    return ok;
}

std::string TFreeBase::GetTitle() const
{
    return Active() ? root_->Name() : std::string();
}

void TFreeBase::SetTitle(std::string_view title)
{
    if (Active()) root_->SetName(std::string(title));
}

TFBEntry* TFreeBase::FindEntry(std::string_view path, TFBKind kind, bool create)
{
    // Does not test Active(); an inactive store has a null root_, and Resolve returns nullptr for
    // it. Root cannot be created through a path.
    if (kind == TFBKind::Root) return nullptr;
    return Resolve(root_.get(), path, kind, create);
}

TFBEntry* TFreeBase::GetEntry(std::string_view path, TFBKind kind)
{
    if (!Active()) return nullptr;
    // For Root the path is ignored and the tree's root is returned.
    if (kind == TFBKind::Root) return root_.get();
    return Resolve(root_.get(), path, kind, false);
}

const TFBEntry* TFreeBase::GetEntry(std::string_view path, TFBKind kind) const
{
    // Reuses the non-const lookup, which passes create as false and so adds nothing.
    return const_cast<TFreeBase*>(this)->GetEntry(path, kind);
}

bool TFreeBase::WriteInteger(std::string_view path, std::int32_t value)
{
    // Creates the missing nodes and the leaf. The result is false when the store is inactive or
    // the path is malformed.
    auto* e = static_cast<TFBInteger*>(FindEntry(path, TFBKind::Integer, true));
    if (e == nullptr) return false;
    e->Value = value;
    return true;
}

std::int32_t TFreeBase::ReadInteger(std::string_view path, std::int32_t defaultValue) const
{
    // A missing key, or one present only with another kind, gives defaultValue. For example, an
    // entry written with WriteString reads here as the default.
    const auto* e = static_cast<const TFBInteger*>(GetEntry(path, TFBKind::Integer));
    return e != nullptr ? e->Value : defaultValue;
}

bool TFreeBase::WriteString(std::string_view path, std::string_view value)
{
    auto* e = static_cast<TFBString*>(FindEntry(path, TFBKind::String, true));
    if (e == nullptr) return false;
    e->Value.assign(value);
    return true;
}

std::string TFreeBase::ReadString(std::string_view path, std::string_view defaultValue) const
{
    const auto* e = static_cast<const TFBString*>(GetEntry(path, TFBKind::String));
    return e != nullptr ? e->Value : std::string(defaultValue);
}

bool TFreeBase::WriteFloat(std::string_view path, Extended value)
{
    auto* e = static_cast<TFBFloat*>(FindEntry(path, TFBKind::Float, true));
    if (e == nullptr) return false;
    e->Value = value;
    return true;
}

Extended TFreeBase::ReadFloat(std::string_view path, Extended defaultValue) const
{
    const auto* e = static_cast<const TFBFloat*>(GetEntry(path, TFBKind::Float));
    return e != nullptr ? e->Value : defaultValue;
}

}  // namespace mv
