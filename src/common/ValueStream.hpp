// The tagged value stream of component streaming, as used by the older
// document formats and the star chart's catalogue files. Every value starts
// with a one-byte tag; numbers are little-endian.
//
//   2/3/4 signed 8/16/32-bit integer, 19 signed 64-bit integer,
//   5 80-bit extended real, 21 IEEE double, 8 false, 9 true,
//   6 string with 1-byte length, 12 string with 4-byte length (8-bit text),
//   18 UTF-16 string (4-byte count of 16-bit units), 20 UTF-8 string (4-byte length).
//
// Texts inside the program are UTF-8; 8-bit texts are read as Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/Extended.hpp"

namespace mv {

class TValueReader {
public:
    explicit TValueReader(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
    TValueReader(const std::uint8_t* data, std::size_t size) : data_(data, data + size) {}

    std::int32_t ReadInteger();  // tags 2, 3, 4
    std::int64_t ReadInt64();    // tags 19, 2, 3, 4
    Extended ReadFloat();        // tag 5, else 21, else an integer tag
    bool ReadBoolean();          // tags 8, 9
    std::string ReadString();    // tags 6, 12, 18, 20; result UTF-8
    std::uint8_t PeekTag() const;

    std::size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }

private:
    std::uint8_t ReadTag();
    void Need(std::size_t n) const;
    std::uint64_t ReadLE(std::size_t n);
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
};

class TValueWriter {
public:
    void WriteInteger(std::int64_t v);        // smallest tag of 2, 3, 4 (19 beyond 32 bits)
    void WriteFloat(Extended v);              // tag 5
    void WriteDouble(double v);               // tag 21
    void WriteBoolean(bool v);                // tag 8 / 9
    void WriteString(std::string_view utf8);  // 6 up to 255 ASCII chars, 12 longer, 20 non-ASCII
    const std::vector<std::uint8_t>& Data() const { return data_; }

private:
    void PutLE(std::uint64_t v, std::size_t n);
    std::vector<std::uint8_t> data_;
};

// Conversions used by the stream (exposed for tests and other readers).
std::string Windows1252ToUtf8(std::string_view bytes);
std::string Utf16LEToUtf8(const std::uint8_t* units, std::size_t count);

// 80-bit extended values in their 10-byte little-endian memory layout.
Extended ExtendedFromBytes(const std::uint8_t* bytes10);
void ExtendedToBytes(Extended v, std::uint8_t* bytes10);

}  // namespace mv
