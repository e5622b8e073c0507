/*
 * Converts values to little-endian bytes and back. Multi-byte integers are built with shifts, so
 * the layout does not depend on the host, and floats travel as the bits of a uint32_t. Every read
 * passes through Take, which checks the bounds and moves the position. Once a read has failed,
 * Take refuses all later ones, so callers can read field after field and look at the error once.
 */
#include "platform/net/wire/byte_io.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace arena::net::wire {
namespace {

// The lowest byte goes first: 0x1234 as a uint16_t is pushed as 0x34, then 0x12.
template <class T>
void PutLittleEndian(std::vector<uint8_t>& out, T v) {
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

template <class T>
T GetLittleEndian(const uint8_t* p) {
    T v = 0;
    // The inner cast widens the byte before the shift; the upper bytes of a uint64_t would
    // otherwise be shifted beyond the width of an int.
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
    return v;
}

}  // namespace

std::string_view ToString(WireError e) {
    switch (e) {
        case WireError::kNone:
            return "no error";
        case WireError::kTruncated:
            return "truncated";
        case WireError::kTrailingBytes:
            return "trailing bytes";
        case WireError::kUnknownKind:
            return "unknown message kind";
        case WireError::kTooLong:
            return "field too long";
        case WireError::kTooMany:
            return "too many entries";
        case WireError::kBadValue:
            return "bad value";
        case WireError::kBadName:
            return "bad name";
        case WireError::kBadText:
            return "bad text";
    }
    return "unknown error";
}

void ByteWriter::U16(uint16_t v) {
    PutLittleEndian(out_, v);
}

void ByteWriter::U32(uint32_t v) {
    PutLittleEndian(out_, v);
}

void ByteWriter::U64(uint64_t v) {
    PutLittleEndian(out_, v);
}

void ByteWriter::F32(float v) {
    U32(std::bit_cast<uint32_t>(v));
}

void ByteWriter::Vec3(const Vector3& v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
}

void ByteWriter::Quat(const Quaternion& q) {
    F32(q.x);
    F32(q.y);
    F32(q.z);
    F32(q.w);
}

void ByteWriter::String(std::string_view s) {
    // The prefix holds at most 65535. A longer string would have its length cut by the cast while
    // all its bytes still followed.
    U16(static_cast<uint16_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
}

void ByteWriter::Blob(std::span<const uint8_t> b) {
    U16(static_cast<uint16_t>(b.size()));
    Raw(b);
}

// Overwrites two bytes that are already in the vector, for a length known only after the body was
// written. Both `at` and `at + 1` must lie within it.
void ByteWriter::PatchU16(size_t at, uint16_t v) {
    out_[at] = static_cast<uint8_t>(v);
    out_[at + 1] = static_cast<uint8_t>(v >> 8);
}

bool ByteReader::Take(size_t n, const uint8_t*& p) {
    if (failed()) return false;
    // `pos_` never exceeds the size, so the subtraction cannot wrap, whereas `pos_ + n` could for
    // a huge n. A failed take leaves the position where it was.
    if (data_.size() - pos_ < n) {
        Fail(WireError::kTruncated);
        return false;
    }
    p = data_.data() + pos_;
    pos_ += n;
    return true;
}

bool ByteReader::U8(uint8_t& v) {
    const uint8_t* p = nullptr;
    if (!Take(1, p)) return false;
    v = p[0];
    return true;
}

bool ByteReader::Bool(bool& v) {
    uint8_t b = 0;
    if (!U8(b)) return false;
    // Only 0 and 1 are accepted, so a decoded bool encodes back to the same byte.
    if (b > 1) {
        Fail(WireError::kBadValue);
        return false;
    }
    v = b == 1;
    return true;
}

bool ByteReader::U16(uint16_t& v) {
    const uint8_t* p = nullptr;
    if (!Take(sizeof v, p)) return false;
    v = GetLittleEndian<uint16_t>(p);
    return true;
}

bool ByteReader::U32(uint32_t& v) {
    const uint8_t* p = nullptr;
    if (!Take(sizeof v, p)) return false;
    v = GetLittleEndian<uint32_t>(p);
    return true;
}

bool ByteReader::U64(uint64_t& v) {
    const uint8_t* p = nullptr;
    if (!Take(sizeof v, p)) return false;
    v = GetLittleEndian<uint64_t>(p);
    return true;
}

bool ByteReader::I32(int32_t& v) {
    uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}

bool ByteReader::F32(float& v) {
    uint32_t u = 0;
    if (!U32(u)) return false;
    v = std::bit_cast<float>(u);
    // `v` has already been overwritten at this point, so a caller must not use it after a false.
    if (!std::isfinite(v)) {
        Fail(WireError::kBadValue);
        return false;
    }
    return true;
}

bool ByteReader::Vec3(Vector3& v) {
    return F32(v.x) && F32(v.y) && F32(v.z);
}

bool ByteReader::Quat(Quaternion& q) {
    return F32(q.x) && F32(q.y) && F32(q.z) && F32(q.w);
}

bool ByteReader::String(std::string& s, size_t maxBytes) {
    uint16_t n = 0;
    if (!U16(n)) return false;
    // The limit is inclusive and is tested before any byte is taken, so an excessive length
    // allocates nothing.
    if (n > maxBytes) {
        Fail(WireError::kTooLong);
        return false;
    }
    const uint8_t* p = nullptr;
    if (!Take(n, p)) return false;
    s.assign(reinterpret_cast<const char*>(p), n);
    return true;
}

bool ByteReader::Blob(std::vector<uint8_t>& b, size_t maxBytes) {
    uint16_t n = 0;
    if (!U16(n)) return false;
    if (n > maxBytes) {
        Fail(WireError::kTooLong);
        return false;
    }
    const uint8_t* p = nullptr;
    if (!Take(n, p)) return false;
    // assign keeps the vector's capacity when it suffices, which is what makes reusing a payload
    // buffer in DecodeAs worthwhile.
    b.assign(p, p + n);
    return true;
}

}  // namespace arena::net::wire
