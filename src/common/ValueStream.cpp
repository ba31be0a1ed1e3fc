/*
 * Reads and writes the tagged little-endian value stream. TValueReader keeps its own copy of the
 * bytes and one cursor, and each Read call consumes one tag and its payload. TValueWriter appends
 * a tag and payload to a growing vector. Every read checks the remaining length through Need
 * first, so short data throws a read error instead of reading past the end. Texts pass through the
 * conversion helpers so callers always get UTF-8, and 80-bit reals pass through the byte-layout
 * helpers in both directions.
 */
#include "common/ValueStream.hpp"

#include <cmath>
#include <cstring>

#include "common/Errors.hpp"

namespace mv {

namespace {

constexpr std::uint8_t vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaFalse = 8, vaTrue = 9,
                       vaLString = 12, vaWString = 18, vaInt64 = 19, vaUTF8String = 20, vaDouble = 21;

[[noreturn]] void ReadError()
{
    throw EMiravelError("Stream read error");
}
[[noreturn]] void InvalidValue()
{
    throw EMiravelError("Invalid property value");
}

// Picks 1 to 4 bytes by the code point's range; for example U+00E9 becomes the two bytes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Bytes below 0x80 and from 0xA0 up map to the code point of the same value. Only 0x80–0x9F are
// looked up, in the 32-entry table indexed by byte minus 0x80.
std::string Windows1252ToUtf8(std::string_view bytes)
{
    static const std::uint16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c >= 0x80 && c < 0xA0)
            AppendUtf8(out, high[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

// count is in 16-bit units, so units must hold 2*count bytes. A pair such as D83D DE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 and consumes both units.
std::string Utf16LEToUtf8(const std::uint8_t* units, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t u = units[2 * i] | (static_cast<std::uint32_t>(units[2 * i + 1]) << 8);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < count) {
            std::uint32_t lo = units[2 * i + 2] | (static_cast<std::uint32_t>(units[2 * i + 3]) << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;  // unpaired surrogate
        AppendUtf8(out, u);
    }
    return out;
}

// Bytes 0–7 hold the 64-bit mantissa with an explicit integer bit, and bytes 8–9 hold the sign and
// the 15-bit exponent, biased by 16383. Exponent 0 is treated as 1 for subnormals. With exponent
// 0x7FFF, a mantissa that is zero apart from its top bit gives infinity and anything else gives
// NaN. Example: mantissa 0x8000000000000000 with exponent 16383 gives 2^63 * 2^-63 = 1.
Extended ExtendedFromBytes(const std::uint8_t* b)
{
    std::uint64_t mant = 0;
    for (int i = 7; i >= 0; --i) mant = (mant << 8) | b[i];
    std::uint16_t se = static_cast<std::uint16_t>(b[8] | (b[9] << 8));
    bool neg = (se & 0x8000) != 0;
    int exp = se & 0x7FFF;
    Extended v;
    if (exp == 0 && mant == 0)
        v = 0;
    else if (exp == 0x7FFF)
        v = (mant << 1) == 0 ? std::numeric_limits<Extended>::infinity() : std::numeric_limits<Extended>::quiet_NaN();
    else
        v = std::ldexp(static_cast<Extended>(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
    return neg ? -v : v;
}

// The inverse of ExtendedFromBytes. For normal values frexp gives m in [0.5, 1), so m * 2^64 sets
// the top mantissa bit. For 1.0: m = 0.5 and e2 = 1, which gives exponent 16383 and mantissa
// 0x8000000000000000.
void ExtendedToBytes(Extended v, std::uint8_t* b)
{
    std::memset(b, 0, 10);
    bool neg = std::signbit(v);
    if (neg) v = -v;
    std::uint64_t mant = 0;
    int exp = 0;
    if (std::isnan(v)) {
        exp = 0x7FFF;
        mant = 0xC000000000000000ULL;
    } else if (std::isinf(v)) {
        exp = 0x7FFF;
        mant = 0x8000000000000000ULL;
    } else if (v != 0) {
        int e2 = 0;
        Extended m = std::frexp(v, &e2);  // v = m * 2^e2, 0.5 <= m < 1
        exp = e2 - 1 + 16383;
        // Scaling by 2^(16382+63) with exponent 0 matches the reader, which treats exponent 0 as
        // 1.
        if (exp <= 0) {  // subnormal
            mant = static_cast<std::uint64_t>(std::ldexp(v, 16382 + 63));
            exp = 0;
        } else {
            mant = static_cast<std::uint64_t>(std::ldexp(m, 64));
        }
    }
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(mant >> (8 * i));
    std::uint16_t se = static_cast<std::uint16_t>(exp | (neg ? 0x8000 : 0));
    b[8] = static_cast<std::uint8_t>(se & 0xFF);
    b[9] = static_cast<std::uint8_t>(se >> 8);
}

// Testing pos_ > size first keeps size - pos_ from wrapping around as an unsigned value.
void TValueReader::Need(std::size_t n) const
{
    if (pos_ > data_.size() || data_.size() - pos_ < n) ReadError();
}

std::uint8_t TValueReader::ReadTag()
{
    Need(1);
    return data_[pos_++];
}

std::uint8_t TValueReader::PeekTag() const
{
    Need(1);
    return data_[pos_];
}

std::uint64_t TValueReader::ReadLE(std::size_t n)
{
    Need(n);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
}

// Tag 2 followed by FF gives -1 through sign extension. On any other tag the cursor is moved back
// onto the tag before the throw.
std::int32_t TValueReader::ReadInteger()
{
    std::size_t start = pos_;
    switch (ReadTag()) {
        case vaInt8:
            return static_cast<std::int8_t>(ReadLE(1));
        case vaInt16:
            return static_cast<std::int16_t>(ReadLE(2));
        case vaInt32:
            return static_cast<std::int32_t>(ReadLE(4));
        default:
            pos_ = start;
            InvalidValue();
    }
}

std::int64_t TValueReader::ReadInt64()
{
    if (PeekTag() == vaInt64) {
        ++pos_;
        return static_cast<std::int64_t>(ReadLE(8));
    }
    return ReadInteger();
}

// The tag is only peeked, so ReadInt64 can see integer tags again; a stored integer 3 reads back
// as 3.0.
Extended TValueReader::ReadFloat()
{
    std::uint8_t tag = PeekTag();
    if (tag == vaExtended) {
        ++pos_;
        Need(10);
        Extended v = ExtendedFromBytes(&data_[pos_]);
        pos_ += 10;
        return v;
    }
    if (tag == vaDouble) {
        ++pos_;
        std::uint64_t bits = ReadLE(8);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    if (tag == vaInt64 || tag == vaInt8 || tag == vaInt16 || tag == vaInt32) return static_cast<Extended>(ReadInt64());
    InvalidValue();
}

bool TValueReader::ReadBoolean()
{
    std::uint8_t tag = PeekTag();
    if (tag == vaFalse || tag == vaTrue) {
        ++pos_;
        return tag == vaTrue;
    }
    InvalidValue();
}

std::string TValueReader::ReadString()
{
    std::size_t start = pos_;
    std::uint8_t tag = ReadTag();
    std::size_t len = 0;
    switch (tag) {
        case vaString:
            len = static_cast<std::size_t>(ReadLE(1));
            break;
        case vaLString:
        case vaUTF8String:
            len = static_cast<std::size_t>(ReadLE(4));
            break;
        case vaWString: {
            std::size_t units = static_cast<std::size_t>(ReadLE(4));
            // Comparing against half the remaining bytes, instead of computing units * 2, means a
            // huge count cannot overflow before the check.
            if (units > (data_.size() - pos_) / 2) ReadError();
            std::string s = Utf16LEToUtf8(&data_[pos_], units);
            pos_ += units * 2;
            return s;
        }
        default:
            pos_ = start;
            InvalidValue();
    }
    Need(len);
    std::string_view raw(reinterpret_cast<const char*>(data_.data() + pos_), len);
    pos_ += len;
    if (tag == vaUTF8String) return std::string(raw);
    return Windows1252ToUtf8(raw);
}

void TValueWriter::PutLE(std::uint64_t v, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) data_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// 200 does not fit in int8, so it is written as tag 3 followed by C8 00. Values beyond 32 bits get
// tag 19, which only ReadInt64 and ReadFloat accept.
void TValueWriter::WriteInteger(std::int64_t v)
{
    if (v >= -128 && v <= 127) {
        data_.push_back(vaInt8);
        PutLE(static_cast<std::uint64_t>(v), 1);
    } else if (v >= -32768 && v <= 32767) {
        data_.push_back(vaInt16);
        PutLE(static_cast<std::uint64_t>(v), 2);
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        data_.push_back(vaInt32);
        PutLE(static_cast<std::uint64_t>(v), 4);
    } else {
        data_.push_back(vaInt64);
        PutLE(static_cast<std::uint64_t>(v), 8);
    }
}

void TValueWriter::WriteFloat(Extended v)
{
    data_.push_back(vaExtended);
    std::uint8_t b[10];
    ExtendedToBytes(v, b);
    data_.insert(data_.end(), b, b + 10);
}

void TValueWriter::WriteDouble(double v)
{
    data_.push_back(vaDouble);
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutLE(bits, 8);
}

void TValueWriter::WriteBoolean(bool v)
{
    data_.push_back(v ? vaTrue : vaFalse);
}

// Any byte of 0x80 or above selects tag 20, whatever the length. ASCII text read back through tags
// 6 and 12 is unchanged by Windows1252ToUtf8.
void TValueWriter::WriteString(std::string_view s)
{
    bool ascii = true;
    for (unsigned char c : s)
        if (c >= 0x80) ascii = false;
    if (!ascii) {
        data_.push_back(vaUTF8String);
        PutLE(s.size(), 4);
    } else if (s.size() <= 255) {
        data_.push_back(vaString);
        PutLE(s.size(), 1);
    } else {
        data_.push_back(vaLString);
        PutLE(s.size(), 4);
    }
    data_.insert(data_.end(), s.begin(), s.end());
}

}  // namespace mv
