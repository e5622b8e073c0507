#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/wire/wire_error.h"

namespace arena::net::wire {

// Appends little-endian values to a byte vector.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

    void U8(uint8_t v) { out_.push_back(v); }
    void Bool(bool v) { out_.push_back(v ? 1 : 0); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void Vec3(const Vector3& v);
    void Quat(const Quaternion& q);
    // A u16 length, then the bytes. The caller keeps the length within the field's limit.
    void String(std::string_view s);
    void Blob(std::span<const uint8_t> b);
    void Raw(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

    size_t Size() const { return out_.size(); }
    void PatchU16(size_t at, uint16_t v);

private:
    std::vector<uint8_t>& out_;
};

// Reads little-endian values from a bounded span. Never reads past the end: the first failure
// is kept and every later read fails too, so a decoder may check once at the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    bool U8(uint8_t& v);
    bool Bool(bool& v);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool U64(uint64_t& v);
    bool I32(int32_t& v);
    // Non-finite values are refused: a NaN position would poison every receiver's physics.
    bool F32(float& v);
    bool Vec3(Vector3& v);
    bool Quat(Quaternion& q);
    bool String(std::string& s, size_t maxBytes);
    bool Blob(std::vector<uint8_t>& b, size_t maxBytes);

    size_t Remaining() const { return failed() ? 0 : data_.size() - pos_; }
    bool failed() const { return error_ != WireError::kNone; }
    WireError error() const { return error_; }
    void Fail(WireError e) {
        if (error_ == WireError::kNone) error_ = e;
    }

private:
    bool Take(size_t n, const uint8_t*& p);

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    WireError error_ = WireError::kNone;
};

}  // namespace arena::net::wire
